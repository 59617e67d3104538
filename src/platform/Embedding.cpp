/*
 * Creates embedded objects for a dialog's container and converts text between byte strings and the
 * 16-bit text the browser interfaces take. CreateEmbeddedObject makes the object through the
 * system's factory, or a recording web browser when none is set. It then hands the object its site
 * and storage and answers the requested interface.
 */
#include "platform/Embedding.h"

#include "platform/CallRecorder.h"
#include "platform/System.h"
#include "platform/WebBrowser.h"

namespace platform {

namespace {

CountedInterface* MakeDefaultObject(ClassId classId)
{
    if (classId != ClassId::WebBrowser)
        return nullptr;
    return static_cast<EmbeddedObject*>(new RecordingWebBrowser(std::make_shared<WebBrowserRecord>()));
}

CountedInterface* MakeObject(ClassId classId)
{
    const EmbeddedObjectFactory& factory = GetSystem().embeddedObjectFactory;
    return factory ? factory(classId) : MakeDefaultObject(classId);
}

} // namespace

std::u16string WidenText(const std::string& bytes)
{
    std::u16string text;
    text.reserve(bytes.size());
    for (unsigned char byte : bytes)
        text.push_back(static_cast<char16_t>(byte));
    return text;
}

std::string NarrowText(const std::u16string& text)
{
    std::string bytes;
    bytes.reserve(text.size());
    // Characters wider than one byte become '?', as U+20AC does; text made by WidenText narrows
    // back to the same bytes.
    for (char16_t c : text)
        bytes.push_back(c < 0x100 ? static_cast<char>(c) : '?');
    return bytes;
}

Variant TextVariant(const std::string& bytes) { return Variant{Variant::Kind::Text, WidenText(bytes)}; }

void ClearVariant(Variant& value)
{
    value.kind = Variant::Kind::Empty;
    value.text.clear();
}

HResult CreateEmbeddedObject(ClassId classId, InterfaceId id, RenderMode render, EmbedClientSite* site,
                             EmbedStorage* storage, void** out)
{
    (void)render; // nothing is drawn here
    RecordCall("CreateEmbeddedObject");
    if (!out)
        return E_INVALIDARG;
    *out = nullptr;
    if (!IsEmbeddingStarted())
        return E_NOT_STARTED;
    CountedInterface* object = MakeObject(classId);
    if (!object)
        return E_FAIL;

    void* embedded = nullptr;
    // The EmbeddedObject interface is borrowed only to hand over the site and is released at once.
    // An object without it fails here, before the storage learns its class.
    HResult result = object->QueryInterface(InterfaceId::EmbeddedObject, &embedded);
    if (Succeeded(result)) {
        if (storage)
            storage->SetClass(classId);
        static_cast<EmbeddedObject*>(embedded)->SetClientSite(site);
        static_cast<EmbeddedObject*>(embedded)->Release();
        result = object->QueryInterface(id, out);
    }
    // The creation's use is dropped either way, so on success the caller holds only the use that
    // the final query gave.
    object->Release();
    if (Failed(result))
        *out = nullptr;
    return result;
}

HResult SetObjectContained(EmbeddedObject* object, bool contained)
{
    if (!object)
        return E_INVALIDARG;
    return object->SetContained(contained);
}

} // namespace platform
