// Keeps the offset to the main camera that it had at set-up (a backdrop that travels with the view).
using KreloEngine;

public class OffsetFollower : MonoBehaviour
{
    public Vector3 offset;

    void Start()
    {
        Camera view = Camera.main;
        if (view)
            offset = transform.position - view.transform.position;
    }

    void LateUpdate()
    {
        Camera view = Camera.main;
        if (view)
            transform.position = view.transform.position + offset;
    }
}
