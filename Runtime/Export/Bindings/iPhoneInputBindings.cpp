// The device's script API: the touches and accelerometer samples of the current input frame, the
// orientation, the multiple-touch flag, the portrait switch, screen dimming and the device texts.

#include "PlatformDependent/iPhonePlayer/DeviceSettings.h"
#include "PlatformDependent/iPhonePlayer/Input/iPhoneInputImpl.h"
#include "Runtime/Export/Bindings/BindingSupport.h"

#include <cstring>

namespace
{
// GetTouch and GetAccelerationEvent below copy these records byte for byte into the caller's
// managed struct, so a native field added or resized would overrun that struct or leave part of it
// unset. The asserts turn such a change into a build error.
static_assert(sizeof(iphone::Touch) == 32, "the managed touch record is 32 bytes");
static_assert(sizeof(iphone::Acceleration) == 16, "the managed acceleration record is 16 bytes");
} // namespace

KRELO_BINDING int iPhoneInput_Get_Custom_PropTouchCount()
{
    return iphone::GetTouchCount();
}

KRELO_BINDING void iPhoneInput_CUSTOM_GetTouch(int index, iphone::Touch* out)
{
    // InvokeBinding encloses the work that can raise. Its int result carries nothing; the touch
    // travels through out.
    InvokeBinding<int>([&] {
        // The negative test must come before the unsigned cast below, where -1 would become
        // 4294967295. With 2 touches, indices 0 and 1 pass and 2 raises.
        if (index < 0 || index >= iphone::GetTouchCount())
            RaiseMonoException("Index out of bounds.");
        iphone::Touch touch;
        if (!iphone::GetTouch(static_cast<unsigned>(index), touch))
            RaiseMonoException("Internal error.");
        // The touch is read into a local first, so the managed record is written only after the
        // lookup has succeeded.
        std::memcpy(out, &touch, sizeof(touch));
        return 0;
    });
}

KRELO_BINDING MonoBoolean iPhoneInput_Get_Custom_PropMultiTouchEnabled()
{
    return iphone::IsMultiTouchEnabled();
}

KRELO_BINDING void iPhoneInput_Set_Custom_PropMultiTouchEnabled(MonoBoolean value)
{
    // Any nonzero byte from managed code counts as true.
    iphone::SetMultiTouchEnabled(value != 0);
}

KRELO_BINDING int iPhoneInput_Get_Custom_PropAccelerationEventCount()
{
    return static_cast<int>(iphone::GetAccelerationCount());
}

KRELO_BINDING void iPhoneInput_CUSTOM_GetAccelerationEvent(int index, iphone::Acceleration* out)
{
    InvokeBinding<int>([&] {
        // The count is unsigned here, so the sign is tested first and a negative index is refused
        // before the cast could turn it into a huge one.
        if (index < 0 || static_cast<unsigned>(index) >= iphone::GetAccelerationCount())
            RaiseMonoException("Index out of bounds.");
        iphone::Acceleration sample;
        iphone::GetAcceleration(static_cast<unsigned>(index), sample);
        std::memcpy(out, &sample, sizeof(sample));
        return 0;
    });
}

KRELO_BINDING Vector3f iPhoneInput_Get_Custom_PropAcceleration()
{
    return iphone::GetAcceleration();
}

KRELO_BINDING int iPhoneInput_Get_Custom_PropOrientation()
{
    return iphone::GetOrientation();
}

KRELO_BINDING MonoBoolean iPhoneSettings_Get_Custom_PropVerticalOrientation()
{
    return iphone::IsVerticalOrientation();
}

KRELO_BINDING void iPhoneSettings_Set_Custom_PropVerticalOrientation(MonoBoolean value)
{
    iphone::SetVerticalOrientation(value != 0);
}

KRELO_BINDING MonoBoolean iPhoneSettings_Get_Custom_PropScreenCanDarken()
{
    // Passed on without inversion: the screen can darken exactly when the idle timer is enabled.
    return iphone::IsIdleTimerEnabled();
}

KRELO_BINDING void iPhoneSettings_Set_Custom_PropScreenCanDarken(MonoBoolean value)
{
    iphone::SetIdleTimerEnabled(value != 0);
}

KRELO_BINDING MonoString* iPhoneSettings_Get_Custom_PropUniqueIdentifier()
{
    return MonoStringNew(iphone::GetDeviceUniqueIdentifier());
}

KRELO_BINDING MonoString* iPhoneSettings_Get_Custom_PropName()
{
    return MonoStringNew(iphone::GetDeviceName());
}

KRELO_BINDING MonoString* iPhoneSettings_Get_Custom_PropModel()
{
    return MonoStringNew(iphone::GetDeviceModel());
}

KRELO_BINDING MonoString* iPhoneSettings_Get_Custom_PropSystemName()
{
    return MonoStringNew(iphone::GetDeviceSystemName());
}

KRELO_BINDING MonoString* iPhoneSettings_Get_Custom_PropSystemVersion()
{
    return MonoStringNew(iphone::GetDeviceSystemVersion());
}
