/*
 * Sets up the OpenGL device and does its resource bookkeeping, state setting, clearing,
 * presenting, resetting and frame read-back. Create builds the device and runs Initialise. That
 * binds a first program, creates the vertex array and the stream buffer, and makes the offscreen
 * target that every clear and draw renders into. Each created resource goes into m_resources with
 * its GL object, and Forget removes the entry and every binding that still points at the resource.
 * Present blits the target, letterboxed, onto the window and asks for a reset when the window's
 * surface size has changed; Reset then remakes the target at the new back-buffer size.
 */
#include "platform/gl/GlGraphicsDevice.h"

#include <algorithm>

#include <SDL.h>
#include <epoxy/gl.h>

#include "platform/PngWriter.h"
#include "platform/ResourceChecks.h"
#include "platform/gl/CostTimer.h"
#include "platform/gl/Letterbox.h"
#include "platform/gl/SdlWindow.h"

namespace platform {

GlGraphicsDevice::GlGraphicsDevice(std::unique_ptr<SdlWindow> window, const PresentParameters& parameters)
    : m_parameters(parameters), m_window(std::move(window)), m_applied(parameters)
{
    // The surface size at creation is the baseline that Present compares against to notice a
    // resize.
    m_window->GetDrawableSize(&m_shownWidth, &m_shownHeight);
}

std::unique_ptr<GlGraphicsDevice> GlGraphicsDevice::Create(std::unique_ptr<SdlWindow> window,
                                                           const PresentParameters& parameters,
                                                           std::string* error)
{
    if (!window) {
        *error = "no window";
        return nullptr;
    }
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<GlGraphicsDevice> device(new GlGraphicsDevice(std::move(window), parameters));
    if (!device->Initialise(error))
        return nullptr;
    return device;
}

bool GlGraphicsDevice::Initialise(std::string* error)
{
    // epoxy reports the version times ten, so 33 stands for 3.3.
    if (epoxy_gl_version() < 33) {
        *error = "OpenGL 3.3 is not available";
        return false;
    }
    // The program for the states as they stand at creation is built now, so a context that cannot
    // build it fails Create.
    if (!UseProgram(FragmentKey(), error))
        return false;
    // Without S3TC, compressed textures are unpacked before upload (see DecodesBlocks).
    m_hasS3tc = epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
    // Without the extension, m_maxAnisotropy keeps its default of 1.
    if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic"))
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &m_maxAnisotropy);
    glGenVertexArrays(1, &m_vertexArray);
    glBindVertexArray(m_vertexArray);
    glGenBuffers(1, &m_streamBuffer);
    // Uploads and read-backs use tightly packed rows, which ReadFrame's row size of width times
    // three relies on.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (!MakeTarget(m_parameters.backBufferWidth, m_parameters.backBufferHeight)) {
        *error = "no offscreen target of the back-buffer size";
        return false;
    }
    return true;
}

GlGraphicsDevice::~GlGraphicsDevice()
{
    // Resources may outlive the device: their GL objects go now, while the
    // context stands, and they keep only their memory.
    for (auto& entry : m_resources) {
        // Cube textures are tracked with no GL object, hence the null check.
        if (entry.second)
            entry.second->Delete();
        Detach(entry.first);
    }
    DropTarget();
    if (m_streamBuffer)
        glDeleteBuffers(1, &m_streamBuffer);
    if (m_vertexArray)
        glDeleteVertexArrays(1, &m_vertexArray);
    m_programs.Clear();
}

bool GlGraphicsDevice::MakeTarget(std::uint32_t width, std::uint32_t height)
{
    // Any earlier target is dropped first, so a reset replaces it. The new framebuffer stays bound
    // with the viewport covering it, and the result is whether GL finds it complete.
    DropTarget();
    glGenFramebuffers(1, &m_frameBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffer);
    glGenRenderbuffers(1, &m_colourTarget);
    glBindRenderbuffer(GL_RENDERBUFFER, m_colourTarget);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, static_cast<GLsizei>(width),
                          static_cast<GLsizei>(height));
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colourTarget);
    glGenRenderbuffers(1, &m_depthTarget);
    glBindRenderbuffer(GL_RENDERBUFFER, m_depthTarget);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, static_cast<GLsizei>(width),
                          static_cast<GLsizei>(height));
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depthTarget);
    m_targetWidth = width;
    m_targetHeight = height;
    glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void GlGraphicsDevice::DropTarget()
{
    if (m_frameBuffer)
        glDeleteFramebuffers(1, &m_frameBuffer);
    if (m_colourTarget)
        glDeleteRenderbuffers(1, &m_colourTarget);
    if (m_depthTarget)
        glDeleteRenderbuffers(1, &m_depthTarget);
    // Zeroing the names lets DropTarget run again safely, as both MakeTarget and the destructor
    // call it.
    m_frameBuffer = m_colourTarget = m_depthTarget = 0;
}

HResult GlGraphicsDevice::GetDeviceCaps(DeviceCaps* caps) const
{
    if (!caps)
        return kInvalidCall;
    *caps = m_caps;
    return S_OK;
}

void GlGraphicsDevice::RestoreDefaultStates()
{
    m_states.RestoreDefaults();
    // Bindings are cleared too, so after a reset no draw uses a texture, stream or index buffer
    // set before it.
    m_textures.fill(nullptr);
    m_stream = nullptr;
    m_streamOffset = m_streamStride = 0;
    m_indices = nullptr;
    // The dirty flags make the next draw send lights and transforms again.
    m_lightsDirty = m_transformsDirty = true;
}

template <class Resource> Resource* GlGraphicsDevice::Track(Resource* resource, GlObject* gl)
{
    // emplace leaves an existing entry alone, so tracking the same resource twice keeps its first
    // GL object.
    m_resources.emplace(resource, gl);
    return resource;
}

void GlGraphicsDevice::Forget(GraphicsResource* resource)
{
    // Runs as the ResourceOwner hook when a resource goes away, so no member of the device keeps a
    // pointer to it.
    m_resources.erase(resource);
    for (Texture*& texture : m_textures)
        if (texture == resource)
            texture = nullptr;
    if (m_stream == resource)
        m_stream = nullptr;
    if (m_indices == resource)
        m_indices = nullptr;
    m_effectPass.ForgetTexture(resource);
}

HResult GlGraphicsDevice::CreateVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t format,
                                             ResourcePool pool, VertexBuffer** out)
{
    if (!out)
        return kInvalidCall;
    *out = nullptr;
    // A zero-length vertex buffer is refused; index buffers get their own size check.
    if (length == 0)
        return kInvalidCall;
    auto* buffer = new GlVertexBuffer(this, this, length, usage, format, pool);
    *out = Track(buffer, &buffer->Gl());
    return S_OK;
}

HResult GlGraphicsDevice::CreateIndexBuffer(std::uint32_t length, std::uint32_t usage, IndexFormat format,
                                            ResourcePool pool, IndexBuffer** out)
{
    if (!out)
        return kInvalidCall;
    *out = nullptr;
    if (!IndexBufferSizeFits(length, format))
        return kInvalidCall;
    auto* buffer = new GlIndexBuffer(this, this, length, usage, format, pool);
    *out = Track(buffer, &buffer->Gl());
    return S_OK;
}

HResult GlGraphicsDevice::CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                                        std::uint32_t usage, PixelFormat format, ResourcePool pool,
                                        Texture** out)
{
    if (!out)
        return kInvalidCall;
    *out = nullptr;
    // TextureFits also yields chain, the level count the texture is actually made with, in place
    // of the levels asked for.
    std::uint32_t chain = 0;
    if (!TextureFits(m_caps, width, height, levels, format, &chain))
        return kInvalidCall;
    auto* texture = new GlTexture(this, this, width, height, chain, usage, format, pool);
    *out = Track(texture, &texture->Gl());
    // Registering the texture lets an effect pass bind it as tex0.
    m_effectPass.AddTexture(texture);
    return S_OK;
}

HResult GlGraphicsDevice::CreateCubeTexture(std::uint32_t edge, std::uint32_t levels, std::uint32_t usage,
                                            PixelFormat format, ResourcePool pool, CubeTexture** out)
{
    if (!out)
        return kInvalidCall;
    *out = nullptr;
    std::uint32_t chain = 0;
    if (!TextureFits(m_caps, edge, edge, levels, format, &chain))
        return kInvalidCall;
    *out = Track(new MemoryCubeTexture(this, this, edge, chain, usage, format, pool), nullptr);
    return S_OK;
}

HResult GlGraphicsDevice::SetRenderState(RenderState state, std::uint32_t value)
{
    // Ambient feeds the lighting uniforms, so it marks them dirty as the light setters do.
    if (state == RenderState::Ambient)
        m_lightsDirty = true;
    return m_states.SetRenderState(state, value);
}

HResult GlGraphicsDevice::SetSamplerState(std::uint32_t sampler, SamplerState state, std::uint32_t value)
{
    return m_states.SetSamplerState(sampler, state, value);
}

HResult GlGraphicsDevice::SetTextureStageState(std::uint32_t stage, StageState state, std::uint32_t value)
{
    return m_states.SetTextureStageState(stage, state, value);
}

HResult GlGraphicsDevice::SetTransform(TransformState state, const Matrix4& matrix)
{
    m_transformsDirty = true;
    return m_states.SetTransform(state, matrix);
}

HResult GlGraphicsDevice::SetMaterial(const Material& material)
{
    m_lightsDirty = true;
    m_states.SetMaterial(material);
    return S_OK;
}

HResult GlGraphicsDevice::SetLight(std::uint32_t index, const Light& light)
{
    m_lightsDirty = true;
    return m_states.SetLight(index, light);
}

HResult GlGraphicsDevice::LightEnable(std::uint32_t index, bool enable)
{
    m_lightsDirty = true;
    return m_states.LightEnable(index, enable);
}

HResult GlGraphicsDevice::SetTexture(std::uint32_t stage, Texture* texture)
{
    // A texture from another device is refused; a null texture unbinds the stage.
    if (stage >= kMaxSamplers || (texture && texture->GetDevice() != this))
        return kInvalidCall;
    m_textures[stage] = texture;
    return S_OK;
}

HResult GlGraphicsDevice::SetStreamSource(std::uint32_t stream, VertexBuffer* buffer, std::uint32_t offset,
                                          std::uint32_t stride)
{
    // Only stream 0 is accepted.
    if (stream != 0 || (buffer && buffer->GetDevice() != this))
        return kInvalidCall;
    // Every vertex buffer of this device is one it made for GL.
    m_stream = static_cast<GlVertexBuffer*>(buffer);
    m_streamOffset = offset;
    m_streamStride = stride;
    return S_OK;
}

HResult GlGraphicsDevice::SetIndices(IndexBuffer* buffer)
{
    if (buffer && buffer->GetDevice() != this)
        return kInvalidCall;
    m_indices = static_cast<GlIndexBuffer*>(buffer);
    return S_OK;
}

HResult GlGraphicsDevice::Clear(std::uint32_t flags, std::uint32_t color, float z, std::uint32_t stencil)
{
    if (!AreClearFlags(flags))
        return kInvalidCall;
    // A lost device accepts a valid clear but does nothing, still answering success.
    const HResult result = S_OK;
    if (!IsOperational())
        return result;
    m_lastClearColor = color;
    GLbitfield mask = 0;
    if (flags & clear::kTarget) {
        // The colour is packed ARGB: 0x80FF0000 gives red 255/255, green and blue 0, and alpha
        // 128/255.
        glClearColor(((color >> 16) & 255) / 255.0f, ((color >> 8) & 255) / 255.0f, (color & 255) / 255.0f,
                     ((color >> 24) & 255) / 255.0f);
        // Each buffer's write mask is opened first, because glClear honours whatever masks the
        // last draw left.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & clear::kZBuffer) {
        glClearDepth(z);
        glDepthMask(GL_TRUE);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & clear::kStencil) {
        glClearStencil(static_cast<GLint>(stencil));
        glStencilMask(0xFF);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    // Clears always land in the offscreen target, never in the window.
    glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffer);
    glClear(mask);
    return result;
}

HResult GlGraphicsDevice::BeginScene() { return m_frame.BeginScene(); }

HResult GlGraphicsDevice::EndScene() { return m_frame.EndScene(); }

HResult GlGraphicsDevice::Present()
{
    // The frame state decides first whether a present is allowed, and its failure is returned
    // unchanged.
    const HResult ready = m_frame.CheckPresent();
    if (Failed(ready))
        return ready;
    const HResult result = S_OK;
    // While profiling, glFinish moves the wait for queued driver work into finishSeconds instead
    // of the swap; otherwise the timers get no target.
    CostTimer finishing(m_profiling ? &m_cost.finishSeconds : nullptr);
    if (m_profiling)
        glFinish();
    finishing.Stop();
    CostTimer presenting(m_profiling ? &m_cost.presentSeconds : nullptr);
    m_cost.frames += m_profiling ? 1 : 0;
    int width = 0, height = 0;
    m_window->GetDrawableSize(&width, &height);
    const Letterbox box = Letterbox::Fit(m_targetWidth, m_targetHeight, width, height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_frameBuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Bars are cleared to black only when the box leaves part of the surface uncovered.
    if (box.width != width || box.height != height) {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // The picture is flipped on the way (GL's rows run bottom up on both
    // sides, so the box's top becomes the surface's height less its bottom).
    const GLint bottom = height - (box.y + box.height);
    // GL_LINEAR smooths the scaling when the box size differs from the target's.
    glBlitFramebuffer(0, 0, static_cast<GLint>(m_targetWidth), static_cast<GLint>(m_targetHeight), box.x,
                      bottom, box.x + box.width, bottom + box.height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    // The surface is read before the swap, while the drawn picture is still in the back buffer.
    if (m_keepPresented)
        ReadSurface(width, height);
    m_window->Swap();
    // Rebinding the offscreen target lets the next frame's draws go there again.
    glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffer);
    // A changed surface size loses the device until the caller resets it.
    if (width != m_shownWidth || height != m_shownHeight)
        NeedReset();
    return result;
}

void GlGraphicsDevice::NeedReset()
{
    // Loss and permission to reset come together, so from here on the device asks for a reset
    // instead of waiting.
    m_frame.Lose();
    m_frame.AllowReset();
}

void GlGraphicsDevice::SwitchFullscreen()
{
    // GetPresentParameters now returns the other mode, and the window changes only when a Reset
    // passes a mode or size different from m_applied.
    m_parameters.windowed = !m_parameters.windowed;
    NeedReset();
}

void GlGraphicsDevice::ResizeWindow(std::uint32_t width, std::uint32_t height)
{
    // A zero width or height is ignored, and the window keeps the mode it was last given.
    if (width > 0 && height > 0)
        m_window->Resize(width, height, m_applied.windowed);
}

HResult GlGraphicsDevice::TestCooperativeLevel() const { return m_frame.TestCooperativeLevel(); }

HResult GlGraphicsDevice::Reset(const PresentParameters& parameters)
{
    // Whether any Default-pool resource is still alive is passed to the frame state, which decides
    // whether the reset may go ahead.
    bool defaultLive = false;
    for (const auto& entry : m_resources)
        defaultLive = defaultLive || entry.first->GetPool() == ResourcePool::Default;
    const HResult allowed = m_frame.CheckReset(defaultLive);
    if (Failed(allowed))
        return allowed;
    m_parameters = parameters;
    // States and bindings go back to their defaults before the target is remade.
    RestoreDefaultStates();
    m_frame.Restart();
    // A reset for a window the player resized keeps the size the player
    // gave it; only another mode or size asked for changes the window.
    if (parameters.windowed != m_applied.windowed ||
        parameters.backBufferWidth != m_applied.backBufferWidth ||
        parameters.backBufferHeight != m_applied.backBufferHeight)
        m_window->Resize(parameters.backBufferWidth, parameters.backBufferHeight, parameters.windowed);
    m_applied = parameters;
    // The new surface size becomes the baseline, so the next Present does not ask for another
    // reset.
    m_window->GetDrawableSize(&m_shownWidth, &m_shownHeight);
    // The reset is counted once it is allowed, even if the target then fails.
    ++m_resets;
    // A target that GL finds incomplete is reported as out of video memory.
    if (!MakeTarget(parameters.backBufferWidth, parameters.backBufferHeight))
        return kOutOfVideoMemory;
    return S_OK;
}

bool GlGraphicsDevice::ReadFrame(std::vector<std::uint8_t>* rgb, std::uint32_t* width,
                                 std::uint32_t* height) const
{
    // Rows are tightly packed (pack alignment 1), at three bytes a pixel.
    const std::size_t row = static_cast<std::size_t>(m_targetWidth) * 3;
    std::vector<std::uint8_t> bottomUp(row * m_targetHeight);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_frameBuffer);
    glReadPixels(0, 0, static_cast<GLsizei>(m_targetWidth), static_cast<GLsizei>(m_targetHeight), GL_RGB,
                 GL_UNSIGNED_BYTE, bottomUp.data());
    // A GL error pending after the read makes the call fail, and rgb is left untouched.
    if (glGetError() != GL_NO_ERROR)
        return false;
    rgb->resize(bottomUp.size());
    // GL returns the bottom row first: in a 4-row frame, output row 0 comes from read row 3.
    for (std::uint32_t y = 0; y < m_targetHeight; ++y)
        std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>((m_targetHeight - 1 - y) * row), row,
                    rgb->begin() + static_cast<std::ptrdiff_t>(y * row));
    *width = m_targetWidth;
    *height = m_targetHeight;
    return true;
}

void GlGraphicsDevice::ReadSurface(int width, int height)
{
    // Negative sizes are clamped to zero, which gives an empty copy.
    m_presentedWidth = static_cast<std::uint32_t>(std::max(width, 0));
    m_presentedHeight = static_cast<std::uint32_t>(std::max(height, 0));
    const std::size_t row = static_cast<std::size_t>(m_presentedWidth) * 3;
    std::vector<std::uint8_t> bottomUp(row * m_presentedHeight);
    // Framebuffer 0 is the window's surface, so the letterbox bars are included.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    m_presented.resize(bottomUp.size());
    for (std::uint32_t y = 0; y < m_presentedHeight; ++y)
        std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>((m_presentedHeight - 1 - y) * row), row,
                    m_presented.begin() + static_cast<std::ptrdiff_t>(y * row));
}

bool GlGraphicsDevice::ReadPresentedSurface(std::vector<std::uint8_t>* rgb, std::uint32_t* width,
                                            std::uint32_t* height) const
{
    // Empty until a present has run with KeepPresentedSurface on.
    if (m_presented.empty())
        return false;
    *rgb = m_presented;
    *width = m_presentedWidth;
    *height = m_presentedHeight;
    return true;
}

bool GlGraphicsDevice::SaveScreenshot(const std::string& path, std::string* error) const
{
    std::vector<std::uint8_t> rgb;
    std::uint32_t width = 0, height = 0;
    // The screenshot comes from the offscreen target, so it has the back-buffer size, not the
    // window's.
    if (!ReadFrame(&rgb, &width, &height)) {
        *error = "the frame could not be read back";
        return false;
    }
    return WritePngRgb(path, rgb.data(), width, height, error);
}

} // namespace platform
