#pragma once

// The value records of joints, stored in data files and copied whole to and from scripts: a spring, a
// motor and a pair of limits of a hinge (the spring also sets a wheel's suspension), a soft limit of the
// character and configurable joints, and a drive of a six-degree joint. Angles are degrees, angular speeds
// degrees per second; the joints convert them for the kit. The degree conversions use π in single
// precision.

#include "Runtime/Serialize/TransferFunctions/SerializeTraits.h"

inline constexpr float kJointPi = 3.1415927f;

inline float JointDegreesToRadians(float degrees)
{
    return degrees / 360.0f * 2.0f * kJointPi;
}

inline float JointRadiansToDegrees(float radians)
{
    return radians * 0.5f / kJointPi * 360.0f;
}

struct JointSpring
{
    float spring = 0.0f;
    float damper = 0.0f;
    float targetPosition = 0.0f;

    DECLARE_SERIALIZE_NO_PPTR
    static char const* GetTypeString() { return "JointSpring"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(spring, "spring", 2048);
        transfer.Transfer(damper, "damper", 2048);
        transfer.Transfer(targetPosition, "targetPosition", 2048);
    }
};

struct JointMotor
{
    float targetVelocity = 0.0f;
    float force = 0.0f;
    SInt32 freeSpin = 0;

    DECLARE_SERIALIZE_NO_PPTR
    static char const* GetTypeString() { return "JointMotor"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(targetVelocity, "targetVelocity", 2048);
        transfer.Transfer(force, "force");
        transfer.Transfer(freeSpin, "freeSpin", 256);
    }
};

// Two triples (value, bounce, hardness), the low limit then the high; the hardness is not stored.
struct JointLimits
{
    float min = 0.0f;
    float minBounce = 0.0f;
    float minHardness = 0.0f;
    float max = 0.0f;
    float maxBounce = 0.0f;
    float maxHardness = 0.0f;

    DECLARE_SERIALIZE_NO_PPTR
    static char const* GetTypeString() { return "JointLimits"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(min, "min", 2048);
        transfer.Transfer(max, "max", 2048);
        transfer.Transfer(minBounce, "minBounce", 2048);
        transfer.Transfer(maxBounce, "maxBounce", 2048);
    }
};

struct SoftJointLimit
{
    float limit = 0.0f;
    float bouncyness = 0.0f;
    float spring = 0.0f;
    float damper = 0.0f;

    DECLARE_SERIALIZE_NO_PPTR
    static char const* GetTypeString() { return "SoftJointLimit"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(limit, "limit", 2048);
        transfer.Transfer(bouncyness, "bouncyness", 2048);
        transfer.Transfer(spring, "spring", 2048);
        transfer.Transfer(damper, "damper", 2048);
    }
};

// mode bit 1: position drive; bit 2: velocity drive.
struct JointDrive
{
    SInt32 mode = 0;
    float positionSpring = 0.0f;
    float positionDamper = 0.0f;
    float maximumForce = 0.0f;

    DECLARE_SERIALIZE_NO_PPTR
    static char const* GetTypeString() { return "JointDrive"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(mode, "mode", 2048);
        transfer.Transfer(positionSpring, "positionSpring", 2048);
        transfer.Transfer(positionDamper, "positionDamper", 2048);
        transfer.Transfer(maximumForce, "maximumForce", 2048);
    }
};
