// Turns the drag of one finger into two axes, -1 to 1, that the launcher's aiming reads each frame.
// Other fingers are ignored while one is followed; y is positive for a downward drag.
using KreloEngine;

public class TouchReader : MonoBehaviour
{
    public bool tracking;
    public int fingerId = -1;
    public float x;
    public float y;
    public float sensitivity = 0.1f;

    void Update()
    {
        int count = iPhoneInput.touchCount;
        for (int i = 0; i < count; i++)
        {
            iPhoneTouch touch = iPhoneInput.GetTouch(i);
            if (touch.phase == iPhoneTouchPhase.Began)
            {
                if (!tracking)
                {
                    tracking = true;
                    fingerId = touch.fingerId;
                }
                continue;
            }
            if (!tracking || touch.fingerId != fingerId)
                continue;
            switch (touch.phase)
            {
            case iPhoneTouchPhase.Moved:
                x = Mathf.Clamp(touch.deltaPosition.x * sensitivity, -1.0f, 1.0f);
                y = -Mathf.Clamp(touch.deltaPosition.y * sensitivity, -1.0f, 1.0f);
                break;
            case iPhoneTouchPhase.Stationary:
                x = y = 0.0f;
                break;
            default:
                tracking = false;
                x = y = 0.0f;
                fingerId = -1;
                break;
            }
        }
    }
}
