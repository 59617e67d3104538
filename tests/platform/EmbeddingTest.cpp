/*
 * Tests creating embedded objects through the system's factory hook, which only works between
 * StartEmbedding and EndEmbedding, along with the reference counting of the recording web browser
 * and text variants. BrowserFactory installs a factory that makes a new shared record at every
 * creation, so a test can watch the browser's references and destruction after handing it out.
 * Create asks for a web browser as an EmbeddedObject and returns whatever pointer comes back.
 */
#include <optional>

#include "platform/Embedding.h"
#include "platform/WebBrowser.h"
#include "platform/System.h"

#include <memory>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Hands out browsers whose record the test keeps.
class BrowserFactory {
  public:
    explicit BrowserFactory(bool offersControl = true)
    {
        // Each creation replaces record, so it describes the last browser made; the cast picks the
        // EmbeddedObject base before the return converts it to CountedInterface.
        m_installed.emplace([this, offersControl](ClassId) -> CountedInterface* {
            record = std::make_shared<WebBrowserRecord>();
            return static_cast<EmbeddedObject*>(new RecordingWebBrowser(record, offersControl));
        });
    }
    std::shared_ptr<WebBrowserRecord> record;

  private:
    std::optional<platform::HookOverride<&platform::System::embeddedObjectFactory>> m_installed;
};

EmbeddedObject* Create(HResult* result)
{
    // The non-null start shows whether a failure writes null back.
    void* out = reinterpret_cast<void*>(1);
    *result = CreateEmbeddedObject(ClassId::WebBrowser, InterfaceId::EmbeddedObject, RenderMode::Draw,
                                   nullptr, nullptr, &out);
    return static_cast<EmbeddedObject*>(out);
}

} // namespace

TEST(Embedding, CreatingNeedsTheEmbeddingRuntime)
{
    BrowserFactory factory;
    HResult result = S_OK;
    // Before StartEmbedding the factory is never called, so no record exists.
    EXPECT_EQ(Create(&result), nullptr);
    EXPECT_EQ(result, E_NOT_STARTED);
    EXPECT_EQ(factory.record, nullptr);

    StartEmbedding();
    EmbeddedObject* browser = Create(&result);
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(result, S_OK);
    EXPECT_EQ(factory.record->references, 1u);
    // The only reference is released, so the browser must destroy itself.
    EXPECT_EQ(browser->Release(), 0u);
    EXPECT_TRUE(factory.record->destroyed);
    EndEmbedding();
    EXPECT_FALSE(IsEmbeddingStarted());
}

TEST(Embedding, AClassThatCannotBeMadeFails)
{
    platform::HookOverride<&platform::System::embeddedObjectFactory> installedEmbeddedObjectFactory(
        [](ClassId) -> CountedInterface* { return nullptr; });
    StartEmbedding();
    HResult result = S_OK;
    EXPECT_EQ(Create(&result), nullptr);
    EXPECT_EQ(result, E_FAIL);
    EndEmbedding();
}

TEST(RecordingWebBrowser, AnswersItsInterfacesAndCountsItsUses)
{
    auto record = std::make_shared<WebBrowserRecord>();
    auto* browser = new RecordingWebBrowser(record);
    struct Case {
        InterfaceId id;
        HResult result;
    } cases[] = {{InterfaceId::Unknown, S_OK},
                 {InterfaceId::EmbeddedObject, S_OK},
                 {InterfaceId::WebBrowser, S_OK},
                 {InterfaceId::ClientSite, E_NOINTERFACE},
                 {InterfaceId::Storage, E_NOINTERFACE}};
    for (const Case& c : cases) {
        void* out = reinterpret_cast<void*>(1);
        // A success adds a reference, taking the count to 2, and releasing it brings it back to 1;
        // a refusal writes null.
        EXPECT_EQ(browser->QueryInterface(c.id, &out), c.result);
        if (c.result == S_OK) {
            ASSERT_NE(out, nullptr);
            EXPECT_EQ(record->references, 2u);
            static_cast<CountedInterface*>(out)->Release();
        } else {
            EXPECT_EQ(out, nullptr);
        }
        EXPECT_EQ(record->references, 1u);
    }

    // Built without the control, the browser refuses the WebBrowser interface.
    auto* refusing = new RecordingWebBrowser(std::make_shared<WebBrowserRecord>(), false);
    void* out = nullptr;
    EXPECT_EQ(refusing->QueryInterface(InterfaceId::WebBrowser, &out), E_NOINTERFACE);
    EXPECT_EQ(static_cast<EmbeddedObject*>(refusing)->Release(), 0u);

    // AddRef and Release through either base share one count, and the object is destroyed only
    // when it reaches 0.
    EXPECT_EQ(static_cast<EmbeddedObject*>(browser)->AddRef(), 2u);
    EXPECT_EQ(static_cast<WebBrowserControl*>(browser)->Release(), 1u);
    EXPECT_FALSE(record->destroyed);
    EXPECT_EQ(static_cast<EmbeddedObject*>(browser)->Release(), 0u);
    EXPECT_TRUE(record->destroyed);
}

TEST(Variant, TextKeepsEveryByte)
{
    std::string bytes = "https://a.example/?q=\xE9";
    Variant value = TextVariant(bytes);
    EXPECT_EQ(value.kind, Variant::Kind::Text);
    EXPECT_EQ(value.text.size(), bytes.size());
    // Each byte becomes one UTF-16 unit of the same value, so the sizes match and 0xE9 ends as
    // U+00E9.
    EXPECT_EQ(value.text.back(), u'\u00E9');
    EXPECT_EQ(NarrowText(value.text), bytes);
    ClearVariant(value);
    EXPECT_EQ(value.kind, Variant::Kind::Empty);
    EXPECT_TRUE(value.text.empty());
}
