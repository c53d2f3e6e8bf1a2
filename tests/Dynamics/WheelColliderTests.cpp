// Wheel colliders on the real kit: the units handed to the kit wheel, refused values, and a four-wheel
// body that settles on its springs, drives under motor torque, stops under brake torque, is held on a
// side slope by its sideways friction, and stays on the floor under every torque, brake and steer, light
// or heavy.

#include "Platform/PhysicsKit/PhysicsActor.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/WheelCollider.h"
#include "tests/Dynamics/DynamicsTestSupport.h"

#include <cmath>

namespace
{
float const kRadius = 0.3f;
float const kTravel = 0.3f;
float const kMass = 1500.0f;
float const kSpring = 35000.0f;

class WheelColliderTest : public PhysicsTest
{
protected:
    // A box of the mass on four wheels at its corners, the wheels' centres 0.1 below the box's centre.
    Krelo::GameObject& MakeCar(Vector3f const& position, Quaternionf const& rotation = Quaternionf(0, 0, 0, 1),
                               float mass = kMass)
    {
        Krelo::GameObject& car = Make("Car", position);
        Transform& carTransform = *car.QueryComponent<Transform>();
        MakeBody(car).SetMass(mass);
        AddBox(car, Vector3f(1.6f, 0.2f, 2.4f));
        m_Wheels.clear();
        for (Vector3f const& corner :
             {Vector3f(-0.8f, -0.1f, -1.0f), Vector3f(0.8f, -0.1f, -1.0f), Vector3f(-0.8f, -0.1f, 1.0f),
              Vector3f(0.8f, -0.1f, 1.0f)})
        {
            Krelo::GameObject& wheelObject = Make("Wheel", Vector3f(0, 0, 0));
            Transform& wheelTransform = *wheelObject.QueryComponent<Transform>();
            wheelTransform.SetParent(&carTransform);
            wheelTransform.SetLocalPosition(corner);
            WheelCollider& wheel = AddTo<WheelCollider>(wheelObject);
            wheel.SetRadius(kRadius);
            wheel.SetSuspensionDistance(kTravel);
            JointSpring spring;
            spring.spring = kSpring;
            spring.damper = 4000.0f;
            wheel.SetSuspensionSpring(spring);
            m_Wheels.push_back(&wheel);
        }
        carTransform.SetRotation(rotation);
        return car;
    }
    void ForEachWheel(void (WheelCollider::*set)(float), float value)
    {
        for (WheelCollider* wheel : m_Wheels)
            (wheel->*set)(value);
    }
    static Vector3f Velocity(Krelo::GameObject& car) { return car.QueryComponent<Rigidbody>()->GetVelocity(); }

    std::vector<WheelCollider*> m_Wheels;
};

TEST_F(WheelColliderTest, ValuesReachTheKitWheelInItsUnits)
{
    Krelo::GameObject& car = MakeCar(Vector3f(0, 5, 0));
    WheelCollider& wheel = *m_Wheels[0];
    ASSERT_NE(nullptr, wheel.GetKitWheel());

    wheel.SetMass(0.0f);
    EXPECT_FLOAT_EQ(kMinMass, wheel.GetMass());
    EXPECT_FLOAT_EQ(100000.0f, wheel.GetKitWheel()->GetInverseWheelMass());

    wheel.SetSteerAngle(90.0f);
    EXPECT_FLOAT_EQ(1.5707964f, wheel.GetKitWheel()->GetSteerAngle());
    EXPECT_FLOAT_EQ(90.0f, wheel.GetSteerAngle());

    wheel.GetKitWheel()->SetAxleSpeed(2.0f * 3.14159265f);
    EXPECT_NEAR(60.0f, wheel.GetRpm(), 1e-4f);

    // Only the y scale sizes the wheel.
    Transform& wheelTransform = *wheel.QueryComponent<Transform>();
    wheelTransform.SetLocalScale(Vector3f(3, 2, 3));
    EXPECT_FLOAT_EQ(2.0f * kRadius, wheel.GetShape()->GetRadius());
    EXPECT_FLOAT_EQ(2.0f * kTravel, wheel.GetKitWheel()->GetSuspensionTravel());

    // A wheel is never a trigger; the flag is cleared when the shape is made.
    wheel.SetIsTrigger(true);
    wheel.Create();
    EXPECT_FALSE(wheel.GetIsTrigger());
    EXPECT_FALSE(wheel.GetShape()->IsTrigger());
    EXPECT_EQ(2, wheel.GetShape()->GetMaterial());

    // Torques live in the kit wheel: a re-created shape starts again at zero, an inactive wheel keeps none.
    wheel.SetMotorTorque(10.0f);
    EXPECT_FLOAT_EQ(10.0f, wheel.GetMotorTorque());
    wheel.Create();
    EXPECT_FLOAT_EQ(0.0f, wheel.GetMotorTorque());
    wheel.GetGameObject().Deactivate(Krelo::kDeactivateNormal);
    wheel.SetMotorTorque(10.0f);
    wheel.GetGameObject().Activate();
    EXPECT_FLOAT_EQ(0.0f, wheel.GetMotorTorque());
    (void)car;
}

TEST_F(WheelColliderTest, NonFiniteValuesAreRefusedByName)
{
    MakeCar(Vector3f(0, 5, 0));
    WheelCollider& wheel = *m_Wheels[0];
    wheel.SetMotorTorque(3.0f);
    wheel.SetBrakeTorque(4.0f);
    wheel.SetSteerAngle(5.0f);
    struct Case
    {
        void (WheelCollider::*set)(float);
        char const* name;
    };
    Case const cases[] = {{&WheelCollider::SetMotorTorque, "WheelCollider.motorTorque"},
                          {&WheelCollider::SetBrakeTorque, "WheelCollider.brakeTorque"},
                          {&WheelCollider::SetSteerAngle, "WheelCollider.steerAngle"},
                          {&WheelCollider::SetRadius, "WheelCollider.radius"},
                          {&WheelCollider::SetMass, "WheelCollider.mass"}};
    for (Case const& c : cases)
        for (float bad : {std::nanf(""), INFINITY, -INFINITY})
        {
            LogRecorder log;
            (wheel.*c.set)(bad);
            EXPECT_TRUE(LoggedErrorContaining(log, c.name)) << c.name;
        }
    EXPECT_FLOAT_EQ(3.0f, wheel.GetMotorTorque());
    EXPECT_FLOAT_EQ(4.0f, wheel.GetBrakeTorque());
    EXPECT_NEAR(5.0f, wheel.GetSteerAngle(), 1e-4f);
    EXPECT_FLOAT_EQ(kRadius, wheel.GetRadius());
    EXPECT_FLOAT_EQ(1.0f, wheel.GetMass());
    JointSpring spring;
    spring.damper = NAN;
    LogRecorder log;
    wheel.SetSuspensionSpring(spring);
    EXPECT_TRUE(LoggedErrorContaining(log, "WheelCollider.suspensionSpring"));
    EXPECT_FLOAT_EQ(4000.0f, wheel.GetSuspensionSpring().damper);
}

TEST_F(WheelColliderTest, ABodySettlesOnItsSpringsAndReportsTheGround)
{
    BoxCollider& ground = MakeGround(0.0f);
    Krelo::GameObject& car = MakeCar(Vector3f(0, 0.8f, 0));
    for (WheelCollider* wheel : m_Wheels)
        EXPECT_FALSE(wheel->IsGrounded());
    Step(200);
    // Each spring carries a quarter of the weight: compression m g / 4 k below the fully extended wheel.
    float const compression = kMass * 9.81f / (4.0f * kSpring);
    for (WheelCollider* wheel : m_Wheels)
    {
        EXPECT_NEAR(compression, wheel->GetKitWheel()->GetCompression(), 0.004f);
        WheelHit hit;
        ASSERT_TRUE(wheel->GetGroundHit(hit));
        EXPECT_EQ(&ground, hit.collider);
        EXPECT_NEAR(0.0f, hit.point.y, 1e-3f);
        EXPECT_NEAR(1.0f, hit.normal.y, 1e-4f);
        EXPECT_NEAR(1.0f, hit.forwardDir.z, 1e-3f);
        EXPECT_NEAR(1.0f, std::fabs(hit.sidewaysDir.x), 1e-3f);
        EXPECT_NEAR(kMass * 9.81f / 4.0f, hit.force, 0.1f * kMass * 9.81f / 4.0f);
    }
    // The wheel's top is radius + travel - compression above the ground, 0.1 below the body's centre.
    EXPECT_NEAR(kRadius + kTravel - compression + 0.1f, car.QueryComponent<Transform>()->GetPosition().y, 0.005f);
}

TEST_F(WheelColliderTest, MotorTorqueDrivesAndBrakeTorqueStops)
{
    MakeGround(0.0f);
    Krelo::GameObject& car = MakeCar(Vector3f(0, 0.75f, 0));
    Step(50);
    ForEachWheel(&WheelCollider::SetMotorTorque, 300.0f);
    Step(50);
    // 300 N m on each of four wheels of 0.3 m push 4000 N on 1500 kg: a little under 2.67 m/s after a second.
    float const speed = Velocity(car).z;
    EXPECT_GT(speed, 2.3f);
    EXPECT_LT(speed, 2.7f);
    EXPECT_NEAR(0.0f, Velocity(car).x, 0.05f);
    // Rolling without much slip: the axle turns at the ground speed over the radius.
    EXPECT_NEAR(speed / kRadius / 6.2831855f * 60.0f, m_Wheels[0]->GetRpm(), 5.0f);

    ForEachWheel(&WheelCollider::SetMotorTorque, 0.0f);
    ForEachWheel(&WheelCollider::SetBrakeTorque, 1000.0f);
    Step(50);
    EXPECT_LT(Magnitude(Velocity(car)), 0.05f);
    EXPECT_NEAR(0.0f, m_Wheels[0]->GetRpm(), 0.5f);
}

TEST_F(WheelColliderTest, SidewaysFrictionHoldsTheBodyOnASideSlope)
{
    struct Case
    {
        float sidewaysStiffness;
        float maxDrift; // metres across the slope in two seconds
        float minDrift;
    };
    Case const cases[] = {{1.0f, 0.1f, 0.0f}, {0.0f, 100.0f, 1.0f}};
    for (Case const& c : cases)
    {
        // A ground tilted 15 degrees about z: the car faces along z, the slope falls away to its side.
        Quaternionf const tilt = AxisAngleToQuaternion(Vector3f(0, 0, 1), 15.0f / 180.0f * 3.1415927f);
        BoxCollider& ground = MakeGround(0.0f);
        ground.QueryComponent<Transform>()->SetRotation(tilt);
        ground.QueryComponent<Transform>()->SetPosition(tilt * Vector3f(0, -0.5f, 0));
        Krelo::GameObject& car = MakeCar(tilt * Vector3f(0, 0.75f, 0), tilt);
        WheelFrictionCurve sideways = m_Wheels[0]->GetSidewaysFriction();
        sideways.stiffnessFactor = c.sidewaysStiffness;
        for (WheelCollider* wheel : m_Wheels)
        {
            wheel->SetSidewaysFriction(sideways);
            wheel->SetBrakeTorque(1000.0f);
        }
        Step(50);
        Vector3f const start = car.QueryComponent<Transform>()->GetPosition();
        Step(100);
        float const drift = Magnitude(car.QueryComponent<Transform>()->GetPosition() - start);
        EXPECT_LT(drift, c.maxDrift) << c.sidewaysStiffness;
        EXPECT_GE(drift, c.minDrift) << c.sidewaysStiffness;
        Destroy(&car);
        Destroy(&ground.GetGameObject());
    }
}

TEST_F(WheelColliderTest, EveryTorqueBrakeAndSteerKeepsTheBodyOnTheFloorAndMovesItAsAsked)
{
    struct Case
    {
        float mass;
        float torque; // on every wheel
        float brake;  // on every wheel
        float steer;  // degrees, the front wheels
    };
    // The car's springs are stiff for the light bodies: 35000 N/m under 20 kg and under 1 kg, whose
    // wheels spin under torques past their grip.
    Case const cases[] = {{kMass, 0, 0, 0},      {kMass, 300, 0, 0},   {kMass, -300, 0, 0}, {kMass, 600, 0, 30},
                          {kMass, 300, 0, -30},  {kMass, 300, 5000, 0}, {kMass, 0, 1000, 30}, {kMass, -600, 300, 0},
                          {150, 30, 0, 0},       {150, 60, 0, 20},      {20, 0, 0, 0},        {20, 4, 0, 0},
                          {20, -4, 0, -30},      {20, 20, 100, 0},      {20, 5, 0, 0},        {20, 20, 0, 0},
                          {20, 100, 0, 0},       {20, -20, 0, 0},       {20, 5, 0, 30},       {20, 20, 0, -30},
                          {20, 100, 0, 30},      {20, 20, 5, 0},        {20, 0, 100, 30},     {1, 0, 0, 0},
                          {1, 0.2f, 0, 0},       {1, 0.2f, 0, 30},      {1, 5, 0, 0},         {1, 20, 0, 0},
                          {1, 100, 0, 0},        {1, -20, 0, 0},        {1, 20, 0, 30},       {1, 20, 0, -30},
                          {1, 5, 0, -30},        {1, 20, 5, 0},         {1, 20, 100, 0},      {1, 0, 100, 30}};
    float const g = 9.81f;
    int const steps = 600;
    for (Case const& c : cases)
    {
        std::string const name = "mass " + std::to_string(c.mass) + " torque " + std::to_string(c.torque) + " brake " +
                                 std::to_string(c.brake) + " steer " + std::to_string(c.steer);
        // A floor 1 m thick, wide enough for 600 steps at full grip.
        Krelo::GameObject& floor = Make("Floor", Vector3f(0, -0.5f, 0));
        AddBox(floor, Vector3f(4000, 1, 4000));
        Krelo::GameObject& car = MakeCar(Vector3f(0, 0.75f, 0), Quaternionf(0, 0, 0, 1), c.mass);
        Transform& transform = *car.QueryComponent<Transform>();
        Step(50);
        for (size_t i = 0; i < m_Wheels.size(); ++i)
        {
            m_Wheels[i]->SetMotorTorque(c.torque);
            m_Wheels[i]->SetBrakeTorque(c.brake);
            m_Wheels[i]->SetSteerAngle(i >= 2 ? c.steer : 0.0f);
        }
        // On the floor and upright at every step, however far past the grip the torque is and however fast
        // the car goes.
        float lowest = 1e9f, highest = -1e9f, leastUp = 1.0f;
        for (int i = 0; i < steps; ++i)
        {
            Step(1);
            float const y = transform.GetPosition().y;
            lowest = std::min(lowest, y);
            highest = std::max(highest, y);
            leastUp = std::min(leastUp, (transform.GetRotation() * Vector3f(0, 1, 0)).y);
        }
        EXPECT_GT(lowest, 0.4f) << name;
        EXPECT_LT(highest, 0.8f) << name;
        EXPECT_GT(leastUp, 0.9f) << name;

        // Moving as the torques ask: a brake that holds the motor keeps the car still, else the tyres push
        // what the motor's torque leaves past the brake's on the body and the four wheels' spin (each of
        // 1 kg, inertia m r^2 / 2), or, where that is more than the load lets them grip, the wheels spin
        // and the body takes the whole grip.
        Vector3f const velocity = Velocity(car);
        Vector3f const heading = transform.GetRotation() * Vector3f(0, 0, 1);
        float const seconds = steps * kStep;
        float const net = std::max(std::fabs(c.torque) - c.brake, 0.0f);
        float const acceleration = std::min(4.0f * net / kRadius / (c.mass + 4.0f * 0.5f), g);
        float const expected = std::copysign(acceleration * seconds, c.torque);
        float const speed = Dot(velocity, heading);
        // Wheels spun past their grip keep none sideways: a steered car then slides round as it may, and
        // only stays on the floor and upright.
        if (net == 0.0f)
            EXPECT_LT(Magnitude(velocity), 0.05f) << name;
        else if (c.steer == 0.0f)
        {
            EXPECT_NEAR(expected, speed, 0.1f * std::fabs(expected)) << name;
            EXPECT_NEAR(0.0f, heading.x, 0.02f) << name;
        }
        else if (acceleration < g)
        {
            // Driving round towards the steered side: a positive angle turns the rolling direction from +z
            // towards +x, a turn about +y going forwards.
            EXPECT_GT(speed * expected, 0.0f) << name;
            float const yawRate = car.QueryComponent<Rigidbody>()->GetAngularVelocity().y;
            EXPECT_GT(std::copysign(1.0f, c.steer) * speed * yawRate, 0.0f) << name;
        }
        Destroy(&car);
        Destroy(&floor);
    }
}
} // namespace
