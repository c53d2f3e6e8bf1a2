// The web page viewer: hands the page to the URL opener, resumes the player when it closes, and shows
// failures on an error page with the text escaped.

#include "PlatformDependent/iPhonePlayer/URLOpener.h"
#include "Runtime/Misc/Player/PlayerLoop.h"
#include "Runtime/Misc/Player/WebViewController.h"
#include "Runtime/Utilities/LogAssert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::string> gOpened;
bool RecordURL(std::string const& url)
{
    // Returning true tells the viewer that the page was opened.
    gOpened.push_back(url);
    return true;
}
void IgnoreLog(std::string const&, int, char const*, int, int, Object const*, int) {}

TEST(WebView, LoadingHandsThePageOverAndResumes)
{
    SetURLOpenFunction(&RecordURL);
    RegisterLogToConsole(&IgnoreLog);
    struct Case
    {
        char const* url;
        bool opened;
    };
    // A page that is handed over leaves no HTML behind; the file URL never reaches the opener and
    // leaves an error page. One flag therefore predicts the result, the number of opened URLs and
    // whether the HTML is empty.
    for (Case const& c : {Case{"https://example.com/scores", true}, Case{"file:///etc/passwd", false}})
    {
        gOpened.clear();
        // Paused anew for each case, or the check that loading resumes the player would prove
        // nothing.
        SetPlayerPause(true);
        WebViewController viewer;
        EXPECT_EQ(c.opened, viewer.Load(c.url)) << c.url;
        EXPECT_FALSE(GetPlayerPause()) << "closing the viewer resumes the player";
        EXPECT_FALSE(viewer.IsShown());
        EXPECT_FALSE(viewer.IsActivityIndicatorShown());
        EXPECT_EQ(c.opened ? 1u : 0u, gOpened.size());
        EXPECT_EQ(c.opened, viewer.GetShownHTML().empty()) << viewer.GetShownHTML();
    }
    // Closing a viewer of a running player changes nothing.
    WebViewController viewer;
    viewer.Close();
    EXPECT_FALSE(GetPlayerPause());
    RegisterLogToConsole(nullptr);
    SetURLOpenFunction(nullptr);
}

TEST(WebView, TheErrorPageEscapesTheErrorText)
{
    EXPECT_EQ("<html><center><font size=+5 color='red'>An error occurred:<br>Not found</font></center></html>",
              WebViewController::ErrorPage("Not found"));
    // The ampersand must not be escaped after the other characters: "<" would become "&lt;" and
    // then "&amp;lt;".
    EXPECT_EQ("<html><center><font size=+5 color='red'>An error occurred:<br>&lt;script&gt;alert(&#39;x&#39;)&lt;/"
              "script&gt; &amp; &quot;q&quot;</font></center></html>",
              WebViewController::ErrorPage("<script>alert('x')</script> & \"q\""));
    WebViewController viewer;
    // Goes through the failure callback, to show that the viewer itself uses the escaped page.
    viewer.DidFailLoad("<b>");
    EXPECT_NE(std::string::npos, viewer.GetShownHTML().find("&lt;b&gt;"));
}
} // namespace
