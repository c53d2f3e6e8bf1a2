#pragma once

// The in-application web page viewer. On this machine a page is shown by the desktop's browser: load
// hands the address to OpenURL, and the viewer closes at once, which resumes the player (the host
// pauses it before loading, as for the phone's viewer). A page that cannot be shown gets the error
// page with the error text escaped.

#include <string>

class WebViewController
{
public:
    // Shows the viewer, hands the page over, and closes (resuming the player). False when the page
    // could not be handed over (the error page holds why).
    bool Load(std::string const& url);
    // The close button: hides the viewer and resumes the player (resuming a running player does nothing).
    void Close();
    // The page shown when loading failed, with the error's description in place.
    void DidFailLoad(std::string const& description);

    static std::string ErrorPage(std::string const& description);

    bool IsShown() const { return m_Shown; }
    bool IsActivityIndicatorShown() const { return m_ActivityIndicator; }
    std::string const& GetShownHTML() const { return m_ShownHTML; }

private:
    bool m_Shown = false;
    bool m_ActivityIndicator = false;
    std::string m_ShownHTML;
};
