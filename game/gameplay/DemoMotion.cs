// The demo's motion: the object turns about its own vertical axis and the main camera circles it
// slowly, always looking at it.
using System;
using KreloEngine;

public class DemoMotion : MonoBehaviour
{
    const float kSpinSpeed = 1.2f;   // radians per second
    const float kOrbitSpeed = 0.2f;  // radians per second
    const float kOrbitRadius = 9.0f;
    const float kOrbitHeight = 3.0f;
    float m_Angle;

    void Update()
    {
        float dt = Time.deltaTime;
        transform.RotateAroundLocal(new Vector3(0, 1, 0), kSpinSpeed * dt);
        Camera camera = Camera.main;
        if (camera == null)
            return;
        m_Angle += kOrbitSpeed * dt;
        Vector3 target = transform.position;
        camera.transform.position = new Vector3(target.x + (float)Math.Sin(m_Angle) * kOrbitRadius, kOrbitHeight,
                                                target.z - (float)Math.Cos(m_Angle) * kOrbitRadius);
        camera.transform.LookAt(target);
    }
}
