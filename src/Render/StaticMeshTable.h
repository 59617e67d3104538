#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Render/MeshVertex.h"
#include "Render/StaticMesh.h"
#include "core/Object.h"

class CPRenderObject;
namespace platform {
class GraphicsDevice;
} // namespace platform

// The renderer's static meshes, registered by lower-cased name and owned
// here, and the mesh render objects that draw them (the holders). The
// renderer registers and releases them; its frame walks the holders.
class CPStaticMeshTable {
  public:
    // `sceneList` is the renderer's frame render list, which makes room for
    // every holder as it enters; it must outlive the table.
    explicit CPStaticMeshTable(const CPObjectPtr& sceneList) : m_sceneList(sceneList) {}

    CPStaticMeshTable(const CPStaticMeshTable&) = delete;
    CPStaticMeshTable& operator=(const CPStaticMeshTable&) = delete;

    // Makes the mesh's buffers on `device` (CPRender::RegisterStaticMesh);
    // a mesh with the bytes of one registered before takes its shape.
    CPStaticMesh* RegisterStaticMesh(platform::GraphicsDevice* device, const std::string& name,
                                     const CPMeshVertex* vertices, const std::uint16_t* indices,
                                     std::int32_t vertexCount, std::int32_t indexCount);
    // Makes every holder let go, then lets the meshes go.
    void ReleaseStaticMeshes();

    const CPStaticMesh* FindStaticMesh(const std::string& name) const;
    std::size_t GetStaticMeshCount() const { return m_staticMeshes.size(); }

    // Each holder enters when it takes its mesh and leaves when it lets it
    // go or is destroyed.
    void AddStaticMeshHolder(CPRenderObject* holder);
    void RemoveStaticMeshHolder(CPRenderObject* holder);
    const std::vector<CPRenderObject*>& GetStaticMeshHolders() const { return m_staticMeshHolders; }
    // How often a holder entered or left: the holders are the same while
    // this stays.
    std::uint64_t GetHolderChanges() const { return m_holderChanges; }

  private:
    void FindShape(CPStaticMesh& mesh);

    const CPObjectPtr& m_sceneList;
    std::unordered_map<std::string, std::unique_ptr<CPStaticMesh>> m_staticMeshes;
    std::vector<CPRenderObject*> m_staticMeshHolders;
    std::uint64_t m_holderChanges = 0;
    // The first mesh of each shape, by a hash of its bytes.
    std::unordered_multimap<std::uint64_t, CPStaticMesh*> m_shapes;
};
