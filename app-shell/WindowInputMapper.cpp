// SDL input events as touches and tilt samples for the windowed driver.

#include "app-shell/WindowInputMapper.h"

#include <SDL.h>
#include <algorithm>

namespace
{
float const kArrowTilt = 0.5f;
float const kWheelTilt = 0.1f;
float const kResting = -1.0f; // z of a device lying flat, face up
} // namespace

void WindowInputMapper::MouseTouches(int x, int y, int phase, unsigned modifiers, double now, WindowInputSink& sink)
{
    float fx = static_cast<float>(x), fy = static_cast<float>(y);
    sink.Touch(0, phase, fx, fy, now);
    // The mirror key counts when the button goes down; the second finger lasts for that press.
    if (phase == 0)
        m_Mirrored = (modifiers & (KMOD_SHIFT | KMOD_CTRL)) != 0;
    if (m_Mirrored)
        sink.Touch(1, phase, static_cast<float>(m_Width) - fx, static_cast<float>(m_Height) - fy, now);
    if (phase >= 3)
        m_Mirrored = false;
}

bool WindowInputMapper::MapEvent(SDL_Event const& event, unsigned modifiers, double now, WindowInputSink& sink)
{
    switch (event.type)
    {
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT && !m_MouseDown)
        {
            m_MouseDown = true;
            MouseTouches(event.button.x, event.button.y, 0, modifiers, now, sink);
        }
        return true;
    case SDL_MOUSEMOTION:
        if (m_MouseDown)
            MouseTouches(event.motion.x, event.motion.y, 1, modifiers, now, sink);
        return true;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT && m_MouseDown)
        {
            m_MouseDown = false;
            MouseTouches(event.button.x, event.button.y, 3, modifiers, now, sink);
        }
        return true;
    case SDL_MOUSEWHEEL:
        m_TiltY = std::max(-1.0f, std::min(1.0f, m_TiltY + kWheelTilt * static_cast<float>(event.wheel.y)));
        m_Tilted = true;
        return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    {
        bool const down = event.type == SDL_KEYDOWN;
        switch (event.key.keysym.sym)
        {
        case SDLK_LEFT: m_TiltX = down ? -kArrowTilt : 0.0f; break;
        case SDLK_RIGHT: m_TiltX = down ? kArrowTilt : 0.0f; break;
        case SDLK_UP: m_TiltY = down ? kArrowTilt : 0.0f; break;
        case SDLK_DOWN: m_TiltY = down ? -kArrowTilt : 0.0f; break;
        default: return false;
        }
        m_Tilted = true;
        return true;
    }
    default: return false;
    }
}

void WindowInputMapper::EndFrame(double now, WindowInputSink& sink)
{
    if (m_Tilted)
        sink.Accelerate(m_TiltX, m_TiltY, kResting, now);
}
