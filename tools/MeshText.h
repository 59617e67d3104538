// Builds the text descriptions that rsmesh turns into mesh and scene files:
// nodes of vertices and triangles, with a few solid shapes the sample
// objects are made of.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>

#include "SampleFiles.h"

namespace sample {

struct Point {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// A block's six faces, each as its four corners' signs on the half sizes
// and each face's normal.
constexpr int kBlockFaces[6][4][3] = {{{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},      // top
                                      {{-1, 1, -1}, {1, 1, -1}, {1, -1, -1}, {-1, -1, -1}},  // bottom
                                      {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},  // front (-y)
                                      {{1, 1, -1}, {-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}},      // back (+y)
                                      {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}},      // right (+x)
                                      {{-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}}}; // left (-x)
constexpr int kBlockNormals[6][3] = {{0, 0, 1}, {0, 0, -1}, {0, -1, 0}, {0, 1, 0}, {1, 0, 0}, {-1, 0, 0}};

class MeshText {
  public:
    explicit MeshText(const std::string& layout) { m_text = "layout " + layout + "\n"; }

    void BeginNode(const std::string& name)
    {
        m_text += "node " + name + "\n";
        m_vertexCount = 0;
    }
    void EndNode() { m_text += "end\n"; }
    void Line(const std::string& line) { m_text += line + "\n"; }

    // The index the new vertex has in its node.
    int Vertex(const Point& p, const Point& n, double u, double v)
    {
        m_text += "vertex " + Num(p.x) + " " + Num(p.y) + " " + Num(p.z) + " " + Num(n.x) + " " + Num(n.y) +
                  " " + Num(n.z) + " " + Num(u) + " " + Num(v) + "\n";
        return m_vertexCount++;
    }
    void Triangle(int a, int b, int c)
    {
        m_text += "triangle " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + "\n";
    }
    void Quad(int a, int b, int c, int d)
    {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }

    // An axis-aligned block from its centre and half extents, each face with
    // its own four corners so that its normal is flat.
    void Block(const Point& c, const Point& h)
    {
        static const double kU[4] = {0, 1, 1, 0};
        static const double kV[4] = {1, 1, 0, 0};
        for (int f = 0; f < 6; ++f) {
            const Point n{double(kBlockNormals[f][0]), double(kBlockNormals[f][1]),
                          double(kBlockNormals[f][2])};
            int corner[4];
            for (int k = 0; k < 4; ++k) {
                const Point p{c.x + h.x * kBlockFaces[f][k][0], c.y + h.y * kBlockFaces[f][k][1],
                              c.z + h.z * kBlockFaces[f][k][2]};
                corner[k] = Vertex(p, n, kU[k], kV[k]);
            }
            Quad(corner[0], corner[1], corner[2], corner[3]);
        }
    }

    // The same block with each face cut into a grid of quads no wider than
    // `step`: a car body made so has vertices all over its faces, so the
    // dents of a knock land where it hit rather than only at the corners.
    void GridBlock(const Point& c, const Point& h, double step)
    {
        for (int f = 0; f < 6; ++f) {
            const Point n{double(kBlockNormals[f][0]), double(kBlockNormals[f][1]),
                          double(kBlockNormals[f][2])};
            Point corner[4];
            for (int k = 0; k < 4; ++k)
                corner[k] = Point{c.x + h.x * kBlockFaces[f][k][0], c.y + h.y * kBlockFaces[f][k][1],
                                  c.z + h.z * kBlockFaces[f][k][2]};
            const Point across = Minus(corner[1], corner[0]);
            const Point up = Minus(corner[3], corner[0]);
            const int columns = Cells(across, step);
            const int rows = Cells(up, step);
            const int first = m_vertexCount;
            for (int j = 0; j <= rows; ++j) {
                for (int i = 0; i <= columns; ++i) {
                    const double s = double(i) / columns;
                    const double t = double(j) / rows;
                    const Point p{corner[0].x + across.x * s + up.x * t,
                                  corner[0].y + across.y * s + up.y * t,
                                  corner[0].z + across.z * s + up.z * t};
                    Vertex(p, n, s, 1.0 - t);
                }
            }
            for (int j = 0; j < rows; ++j) {
                for (int i = 0; i < columns; ++i) {
                    const int a = first + j * (columns + 1) + i;
                    Quad(a, a + 1, a + columns + 2, a + columns + 1);
                }
            }
        }
    }

    // A part box of a plain node, enclosing what the game tests against.
    void Box(const Point& c, const Point& h)
    {
        Line("box " + Num(c.x) + " " + Num(c.y) + " " + Num(c.z) + " " + Num(h.x) + " " + Num(h.y) + " " +
             Num(h.z));
    }

    // Every later line is the scene file's.
    void Scene(const std::string& lines) { m_text += "scene\n" + lines; }

    const std::string& Text() const { return m_text; }

  private:
    static Point Minus(const Point& a, const Point& b) { return Point{a.x - b.x, a.y - b.y, a.z - b.z}; }
    static int Cells(const Point& edge, double step)
    {
        const double length = std::sqrt(edge.x * edge.x + edge.y * edge.y + edge.z * edge.z);
        return std::max(1, static_cast<int>(std::ceil(length / step)));
    }

    std::string m_text;
    int m_vertexCount = 0;
};

// The section of a scene file that gives a part its effect and texture.
inline std::string Section(const std::string& part, const std::string& effect, const std::string& texture)
{
    return "[" + part + "]\neffectfile = " + effect + "\ntexturefile1 = " + texture + "\n";
}

} // namespace sample
