// Moves its object with the fingers: a touch that moves by (dx, dy) points moves the object by
// speed * (dx, dy) in x and y; logs where the object is when a finger lifts.
using KreloEngine;

public class TouchMover : MonoBehaviour
{
    // Public fields are stored: the scene's "speed" sets this one.
    public float speed = 0.01f;

    void Update()
    {
        for (int i = 0; i < iPhoneInput.touchCount; i++)
        {
            iPhoneTouch touch = iPhoneInput.GetTouch(i);
            Vector3 p = transform.position;
            if (touch.phase == iPhoneTouchPhase.Moved)
                transform.position = new Vector3(p.x + touch.deltaPosition.x * speed, p.y + touch.deltaPosition.y * speed, p.z);
            else if (touch.phase == iPhoneTouchPhase.Ended)
                Debug.Log("TouchMover: " + name + " at " + p.x.ToString("0.00") + ", " + p.y.ToString("0.00"));
        }
    }
}
