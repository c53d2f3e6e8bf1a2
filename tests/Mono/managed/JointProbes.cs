// Joints and physic materials from scripts: records through every kind of joint, a material made from a
// script, and a behaviour that keeps what "OnJointBreak" told it and destroys the connected body there.
using KreloEngine;

public static class JointProbes
{
    public static string Hinge(HingeJoint hinge, Rigidbody other)
    {
        JointLimits limits = new JointLimits();
        limits.min = 90;
        limits.max = -90;
        limits.minBounce = 0.25f;
        hinge.limits = limits;
        hinge.useLimits = true;
        JointMotor motor = new JointMotor();
        motor.targetVelocity = 180;
        motor.force = 3;
        motor.freeSpin = true;
        hinge.motor = motor;
        JointSpring spring = new JointSpring();
        spring.spring = 5;
        spring.targetPosition = 45;
        hinge.spring = spring;
        hinge.breakForce = float.PositiveInfinity;
        hinge.connectedBody = other;
        string before = hinge.connectedBody == null ? "none" : hinge.connectedBody.name;
        hinge.connectedBody = null;
        return hinge.limits.min + " " + hinge.limits.max + " " + hinge.limits.minBounce + " " + hinge.useLimits + " " +
               hinge.motor.targetVelocity + " " + hinge.motor.freeSpin + " " + hinge.spring.targetPosition + " " +
               float.IsPositiveInfinity(hinge.breakForce) + " " + before + " " +
               (hinge.connectedBody == null ? "none" : hinge.connectedBody.name) + " " + hinge.angle + " " +
               (hinge.gameObject.hingeJoint == hinge);
    }

    public static string Configurable(ConfigurableJoint joint)
    {
        joint.xMotion = ConfigurableJointMotion.Locked;
        joint.angularYMotion = ConfigurableJointMotion.Limited;
        SoftJointLimit limit = new SoftJointLimit();
        limit.limit = 30;
        limit.damper = 2;
        joint.angularYLimit = limit;
        JointDrive drive = new JointDrive();
        drive.mode = JointDriveMode.Position;
        drive.positionSpring = 10;
        drive.maximumForce = 4;
        joint.slerpDrive = drive;
        joint.rotationDriveMode = RotationDriveMode.Slerp;
        joint.targetPosition = new Vector3(1, 2, 3);
        joint.projectionAngle = 10;
        return joint.xMotion + " " + joint.angularYMotion + " " + joint.angularYLimit.limit + " " +
               joint.angularYLimit.damper + " " + joint.slerpDrive.mode + " " + joint.slerpDrive.maximumForce + " " +
               joint.rotationDriveMode + " " + joint.targetPosition.z + " " + joint.projectionAngle + " " +
               joint.configuredInWorldSpace;
    }

    public static string Character(CharacterJoint joint, SpringJoint spring)
    {
        SoftJointLimit low = new SoftJointLimit();
        low.limit = 30;
        joint.lowTwistLimit = low;
        joint.swingAxis = new Vector3(0, 0, 1);
        spring.minDistance = 3;
        spring.maxDistance = 1;
        spring.spring = 7;
        return joint.lowTwistLimit.limit + " " + joint.highTwistLimit.limit + " " + joint.swing1Limit.limit + " " +
               joint.swingAxis.z + " " + joint.rotationDrive.positionSpring + " " + spring.minDistance + " " +
               spring.maxDistance + " " + spring.spring + " " + spring.damper;
    }

    public static string Material()
    {
        PhysicMaterial material = new PhysicMaterial("Ice");
        string fresh = material.name + " " + material.dynamicFriction + " " + material.staticFriction + " " +
                       material.bouncyness + " " + material.frictionCombine;
        material.bouncyness = 0.5f;
        material.bounceCombine = PhysicMaterialCombine.Maximum;
        material.frictionDirection2 = new Vector3(0.05f, 0, 0);
        material.dynamicFriction2 = 0.2f;
        return fresh + "; " + material.bouncyness + " " + material.bounceCombine + " " + material.frictionDirection2.x +
               " " + material.dynamicFriction2 + " " + new PhysicMaterial().dynamicFriction;
    }
}

public class BreakRecorder : MonoBehaviour
{
    public string log = "";

    void OnJointBreak(float impulse)
    {
        HingeJoint hinge = GetComponent(typeof(HingeJoint)) as HingeJoint;
        log += "break " + (impulse > 0) + " " + (hinge != null) + ";";
        if (hinge != null && hinge.connectedBody != null)
            Destroy(hinge.connectedBody.gameObject);
    }
}
