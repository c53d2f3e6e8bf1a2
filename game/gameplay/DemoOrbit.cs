// The demo's comet: the object circles a centre at a fixed height, bobbing gently, so that its trail
// draws a ribbon behind it.
using System;
using KreloEngine;

public class DemoOrbit : MonoBehaviour
{
    const float kRadius = 3.5f;
    const float kSpeed = 1.6f;   // radians per second
    const float kHeight = 2.2f;
    float m_Angle;

    void Update()
    {
        m_Angle += kSpeed * Time.deltaTime;
        transform.position = new Vector3((float)Math.Cos(m_Angle) * kRadius, kHeight + 0.5f * (float)Math.Sin(2.0f * m_Angle),
                                         (float)Math.Sin(m_Angle) * kRadius);
    }
}
