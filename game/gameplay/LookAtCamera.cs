// A billboard: turns once, at start, to face the main camera's view plane.
using KreloEngine;

public class LookAtCamera : MonoBehaviour
{
    void Start()
    {
        Quaternion q = Camera.main.transform.rotation;
        transform.LookAt(transform.position + q * Vector3.back, q * Vector3.up);
    }
}
