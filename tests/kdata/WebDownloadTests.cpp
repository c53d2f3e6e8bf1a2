#include "Runtime/Export/WWW.h"
#include "tests/Export/TestHttpServer.h"
#include "tests/Export/WWWTestFixture.h"
#include "tests/kdata/WebStreamTestUtils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <utility>

namespace
{
struct WWWRelease
{
    void operator()(WWW* www) const { www->Release(); }
};

// The download tests of this binary, named after what they load.
class WebDownloadTest : public WWWTest
{
};

// A container written by the tool, served over HTTP and decompressed by the download as it arrives; once
// done its members become an asset bundle whose objects load, the stream outliving the download.
TEST_F(WebDownloadTest, ServedContainerLoadsAsAnAssetBundle)
{
    TempFolder folder;
    std::vector<UInt8> container;
    ASSERT_TRUE(WritePinsContainer(folder, container));
    TestHttpServer server(
        [&container](HttpRequest const&) {
            HttpResponse response;
            response.body.assign(container.begin(), container.end());
            return response;
        },
        2, 30.0);

    std::unique_ptr<WWW, WWWRelease> download(WWW::Create(server.Url("/pins.krelo").c_str(), nullptr, -1, WWWHeaders()));
    download->Retain();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!download->IsDone() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(download->IsDone()) << "the download did not finish in time";
    download->BlockUntilDone();
    EXPECT_EQ(nullptr, download->GetError()) << download->GetError();
    EXPECT_EQ(container.size(), download->GetSize());
    ASSERT_EQ(1u, server.Requests().size());
    EXPECT_EQ("/pins.krelo", server.Requests()[0].target);

    // Decompressed by the download thread: nothing here fed the stream.
    KreloWebStream* stream = download->GetKreloWebStream();
    ASSERT_NE(nullptr, stream) << "not recognised as a web stream";
    ASSERT_TRUE(stream->IsComplete()) << (stream->GetError() ? stream->GetError() : "");
    std::shared_ptr<void const> keepAlive = RetainWebStream(*stream);
    download.reset();

    DecompressedDataFile::FileMap const& members = stream->GetCompressedFile()->GetFiles();
    ASSERT_EQ(2u, members.size());
    LoadPinsBundle(members, std::move(keepAlive));
}
} // namespace
