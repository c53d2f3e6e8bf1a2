// SDL input events as touches and tilt samples for the windowed driver.

#include "app-shell/WindowInputMapper.h"

#include <SDL.h>
#include <algorithm>

namespace
{
float const kArrowTilt = 0.5f;
float const kWheelTilt = 0.1f;
float const kResting = -1.0f; // z of a device lying flat, face up
float const kScreenWidth = 320.0f, kScreenHeight = 480.0f; // the device's portrait points
} // namespace

ShownScreen ScreenInWindow(int windowWidth, int windowHeight, bool turned)
{
    const float w = turned ? kScreenHeight : kScreenWidth, h = turned ? kScreenWidth : kScreenHeight;
    const float scale = std::min(float(windowWidth) / w, float(windowHeight) / h);
    ShownScreen shown = {0, 0, w * scale, h * scale};
    shown.x = (float(windowWidth) - shown.width) * 0.5f;
    shown.y = (float(windowHeight) - shown.height) * 0.5f;
    return shown;
}

void WindowInputMapper::SetView(int width, int height, bool turned)
{
    m_Shown = ScreenInWindow(width, height, turned);
    m_Turned = turned;
}

void WindowInputMapper::MouseTouches(int x, int y, int phase, unsigned modifiers, double now, WindowInputSink& sink)
{
    // The window position on the shown screen (0..1 from its top left), then the device point shown there:
    // turned, the screen's top left is the device's top right.
    const float u = m_Shown.width > 0 ? std::clamp((float(x) - m_Shown.x) / m_Shown.width, 0.0f, 1.0f) : 0.0f;
    const float v = m_Shown.height > 0 ? std::clamp((float(y) - m_Shown.y) / m_Shown.height, 0.0f, 1.0f) : 0.0f;
    const float fx = m_Turned ? kScreenWidth * (1.0f - v) : kScreenWidth * u;
    const float fy = m_Turned ? kScreenHeight * u : kScreenHeight * v;
    sink.Touch(0, phase, fx, fy, now);
    // The mirror key counts when the button goes down; the second finger lasts for that press.
    if (phase == 0)
        m_Mirrored = (modifiers & (KMOD_SHIFT | KMOD_CTRL)) != 0;
    if (m_Mirrored)
        sink.Touch(1, phase, kScreenWidth - fx, kScreenHeight - fy, now);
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
            // A held release ends its touch before the next one begins.
            DeliverHeldRelease(now, sink);
            m_MouseDown = true;
            m_PressedThisFrame = true;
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
            if (m_PressedThisFrame)
            {
                // The touch layer would see this touch only as ended: the release waits for the next frame.
                m_ReleaseHeld = true;
                m_HeldPressSeen = false;
                m_HeldX = event.button.x;
                m_HeldY = event.button.y;
            }
            else
                MouseTouches(event.button.x, event.button.y, 3, modifiers, now, sink);
        }
        return true;
    case SDL_MOUSEWHEEL:
        m_TiltUp = std::max(-1.0f, std::min(1.0f, m_TiltUp + kWheelTilt * static_cast<float>(event.wheel.y)));
        m_Tilted = true;
        return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    {
        bool const down = event.type == SDL_KEYDOWN;
        switch (event.key.keysym.sym)
        {
        case SDLK_LEFT: m_TiltRight = down ? -kArrowTilt : 0.0f; break;
        case SDLK_RIGHT: m_TiltRight = down ? kArrowTilt : 0.0f; break;
        case SDLK_UP: m_TiltUp = down ? kArrowTilt : 0.0f; break;
        case SDLK_DOWN: m_TiltUp = down ? -kArrowTilt : 0.0f; break;
        default: return false;
        }
        m_Tilted = true;
        return true;
    }
    default: return false;
    }
}

void WindowInputMapper::DeliverHeldRelease(double now, WindowInputSink& sink)
{
    if (!m_ReleaseHeld)
        return;
    m_ReleaseHeld = false;
    MouseTouches(m_HeldX, m_HeldY, 3, 0, now, sink);
}

void WindowInputMapper::EndFrame(double now, WindowInputSink& sink)
{
    // A release held from the frame that saw its press comes before this frame; one of this frame's
    // presses waits one frame more.
    if (m_ReleaseHeld && m_HeldPressSeen)
        DeliverHeldRelease(now, sink);
    m_HeldPressSeen = m_ReleaseHeld;
    m_PressedThisFrame = false;
    // Turned, the shown screen's top is the device's right (+x) and its right the device's bottom (-y).
    if (m_Tilted)
        sink.Accelerate(m_Turned ? m_TiltUp : m_TiltRight, m_Turned ? 0.0f - m_TiltRight : m_TiltUp, kResting, now);
}
