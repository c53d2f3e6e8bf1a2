#include "Runtime/Misc/Player/WebViewController.h"

#include "PlatformDependent/iPhonePlayer/URLOpener.h"
#include "Runtime/Misc/Player/PlayerLoop.h"

namespace
{
std::string EscapeHTML(std::string const& text)
{
    std::string out;
    for (char c : text)
    {
        switch (c)
        {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c; break;
        }
    }
    return out;
}
} // namespace

std::string WebViewController::ErrorPage(std::string const& description)
{
    return "<html><center><font size=+5 color='red'>An error occurred:<br>" + EscapeHTML(description) +
           "</font></center></html>";
}

bool WebViewController::Load(std::string const& url)
{
    // 1. Show the viewer with the activity indicator, and start the page.
    m_Shown = true;
    m_ActivityIndicator = true;
    m_ShownHTML.clear();
    bool handedOver = OpenURL(url);
    // 2. The page is the browser's now, or the error page says why not.
    if (handedOver)
        m_ActivityIndicator = false;
    else
        DidFailLoad("The page could not be opened: " + url);
    // 3. Nothing stays on screen here: the viewer closes.
    Close();
    return handedOver;
}

void WebViewController::Close()
{
    m_Shown = false;
    m_ActivityIndicator = false;
    SetPlayerPause(false);
}

void WebViewController::DidFailLoad(std::string const& description)
{
    m_ActivityIndicator = false;
    m_ShownHTML = ErrorPage(description);
}
