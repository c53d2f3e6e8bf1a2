// Mesh, raycast and wheel colliders and the character controller from scripts: values through every
// property, a wheel's rpm and ground hit, and a behaviour that keeps what "OnControllerColliderHit" told
// it and asks for a push.
using KreloEngine;

public static class ColliderProbes
{
    public static string Wheel(WheelCollider wheel)
    {
        wheel.radius = 0.4f;
        wheel.suspensionDistance = 0.2f;
        JointSpring spring = new JointSpring();
        spring.spring = 30000;
        spring.damper = 3000;
        wheel.suspensionSpring = spring;
        WheelFrictionCurve curve = wheel.sidewaysFriction;
        curve.stiffnessFactor = 0.5f;
        wheel.sidewaysFriction = curve;
        wheel.mass = 0;
        wheel.steerAngle = 90;
        wheel.motorTorque = 12;
        return wheel.radius + " " + wheel.suspensionDistance + " " + wheel.suspensionSpring.damper + " " +
               wheel.sidewaysFriction.stiffnessFactor + " " + wheel.forwardFriction.extremumValue + " " +
               wheel.mass + " " + wheel.steerAngle + " " + wheel.motorTorque + " " + wheel.brakeTorque;
    }

    // The wheel's rpm, and where it touches the ground ("air" when it does not).
    public static string Rolling(WheelCollider wheel)
    {
        WheelHit hit;
        string ground = wheel.GetGroundHit(out hit)
                            ? hit.collider.name + " " + hit.normal.y.ToString("0.00") + " " + (hit.force > 0)
                            : "air";
        return wheel.rpm.ToString("0") + " " + wheel.isGrounded + " " + ground;
    }

    public static string Mesh(MeshCollider collider, Mesh mesh, RaycastCollider ray)
    {
        collider.convex = true;
        collider.smoothSphereCollisions = true;
        collider.sharedMesh = mesh;
        ray.length = 3;
        ray.center = new Vector3(0, 1, 0);
        return (collider.sharedMesh == mesh) + " " + collider.convex + " " + collider.smoothSphereCollisions + " " +
               ray.length + " " + ray.center.y;
    }

    public static string Controller(CharacterController controller)
    {
        controller.radius = 0.4f;
        controller.height = 1.8f;
        controller.center = new Vector3(0, 0.9f, 0);
        controller.slopeLimit = 45;
        controller.stepOffset = 0.25f;
        controller.detectCollisions = false;
        controller.detectCollisions = true;
        CollisionFlags flags = controller.Move(new Vector3(0, -1, 0));
        return controller.radius + " " + controller.height + " " + controller.center.y + " " + controller.slopeLimit +
               " " + controller.stepOffset + " " + controller.detectCollisions + " " + flags + " " +
               controller.collisionFlags + " " + controller.isGrounded + " " + (controller.velocity.y < 0);
    }

    public static string Walk(CharacterController controller, float distance)
    {
        return controller.Move(new Vector3(distance, 0, 0)).ToString();
    }
}

public class ControllerHitRecorder : MonoBehaviour
{
    public string log = "";
    public bool pushBodies;

    void OnControllerColliderHit(ControllerColliderHit hit)
    {
        if (hit.normal.y > 0.7f)
            return; // the floor
        log += hit.collider.name + " " + hit.normal.x.ToString("0.0") + " " + hit.moveDirection.x.ToString("0.0") + " " +
               (hit.controller == GetComponent(typeof(CharacterController))) + " " + (hit.point.x > 0) + ";";
        hit.push = pushBodies;
    }
}
