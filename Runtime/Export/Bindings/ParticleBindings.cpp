// The bindings of particle systems: the emitter's settings, emission and particle array (checked
// against the managed Particle's layout), the animator's settings and five colour keys, and the
// renderer's settings, texture frames and curve copies.

#include "Runtime/Export/Bindings/BindingSupport.h"
#include "Runtime/Mono/WrapperOwnedNatives.h"
#include "Runtime/Export/Bindings/ManagedArrays.h"
#include "Runtime/Filters/Particles/ParticleAnimator.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/Filters/Particles/ParticleRenderer.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptAnimationCurve.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace
{
// Carries settings, particles, colours and curves between scripts and the native emitter, animator
// and renderer. Each entry resolves its component through With and runs a small lambda on it;
// setters return a dummy 0. Macros generate the plain setting pairs and the curve pairs, and the
// rest are written out. Particles cross as raw SimpleParticle memory, so both directions call
// ParticleClass first, which raises if the managed type is laid out differently. Curves cross as
// copies, so a script and the renderer never share one.
CommonMonoClasses const& ParticleClasses()
{
    return GetMonoManager()->GetCommonClasses();
}

// The managed Particle must have the memory image of SimpleParticle: size and every field's offset.
MonoClass* ParticleClass()
{
    // Remembers the class that last passed the check, so that the field lookups aren't repeated
    // for each particle array. A different class pointer is checked afresh.
    static MonoClass* checked = nullptr;
    MonoClass* klass = ParticleClasses().particle;
    if (klass == nullptr)
        RaiseMonoException("The engine assembly has no Particle type.");
    if (klass == checked)
        return klass;
    struct Field
    {
        char const* name;
        size_t offset;
    };
    // The names are those of the managed fields and the offsets come from the native struct. A new
    // member of SimpleParticle that scripts should see needs a row here as well.
    const Field fields[] = {{"position", offsetof(SimpleParticle, position)}, {"velocity", offsetof(SimpleParticle, velocity)},
                            {"size", offsetof(SimpleParticle, size)},         {"energy", offsetof(SimpleParticle, energy)},
                            {"color", offsetof(SimpleParticle, color)}};
    // The value size leaves out the object header, unlike the field offsets below, so it is
    // compared without a correction.
    bool same = size_t(mono_class_value_size(klass, nullptr)) == sizeof(SimpleParticle);
    for (const Field& f : fields)
    {
        // Where the header takes 16 bytes, a field at native offset 12 is reported as 28, and 28 -
        // 16 = 12 matches. A missing field gives null, which the test catches before asking for
        // its offset.
        MonoClassField* field = mono_class_get_field_from_name(klass, f.name);
        // Field offsets of a value type count the object header in front of the value.
        same = same && field != nullptr && size_t(mono_field_get_offset(field)) - sizeof(MonoObject) == f.offset;
    }
    // Raises before the class is remembered, so a mismatched type is refused on each call, not
    // just the first.
    if (!same)
        RaiseMonoException("The managed Particle does not have the layout of the engine's particles.");
    checked = klass;
    return klass;
}

// A new managed curve owning a copy of the native one.
MonoObject* CurveCopy(const AnimationCurve& curve)
{
    // Looked up and tested before anything is allocated, so a missing type raises with no native
    // curve left without an owner.
    MonoClass* klass = GetMonoManager()->GetBuiltinMonoClass("AnimationCurve");
    if (klass == nullptr)
        RaiseMonoException("The engine assembly has no AnimationCurve type.");
    // mono_object_new allocates without running a constructor, so the new wrapper has no native
    // curve until the next line sets one.
    MonoObject* managed = mono_object_new(mono_domain_get(), klass);
    // The wrapper gets a native copy of its own. Edits a script makes to it reach the renderer
    // only when the curve is assigned back.
    SetScriptAnimationCurve(managed, WrapperOwnedNatives::Adopt(new AnimationCurve(curve)));
    return managed;
}

// The wrapper's curve, or an empty one for null.
AnimationCurve CurveOf(MonoObject* managed)
{
    // Returns by value, so the renderer receives a separate curve and later changes to the
    // script's object don't affect it.
    AnimationCurve* curve = GetScriptAnimationCurve(managed);
    return curve != nullptr ? *curve : AnimationCurve();
}
} // namespace

// Plain reads and stores of settings.
#define KRELO_PARTICLE_FIELD(Class, Type, Name, field)                                                  \
    KRELO_BINDING Type Class##_Get_Custom_Prop##Name(MonoObject* self)                                  \
    {                                                                                                   \
        return With<Class, Type>(self, [](Class& c) { return Type(c.field); });                         \
    }                                                                                                   \
    KRELO_BINDING void Class##_Set_Custom_Prop##Name(MonoObject* self, Type value)                      \
    {                                                                                                   \
        With<Class, int>(self, [&](Class& c) {                                                          \
            c.field = value;                                                                            \
            return 0;                                                                                   \
        });                                                                                             \
    }

KRELO_PARTICLE_FIELD(ParticleEmitter, float, MinSize, m_MinSize)
KRELO_PARTICLE_FIELD(ParticleEmitter, float, MaxSize, m_MaxSize)
KRELO_PARTICLE_FIELD(ParticleEmitter, float, MinEnergy, m_MinEnergy)
KRELO_PARTICLE_FIELD(ParticleEmitter, float, MaxEnergy, m_MaxEnergy)
KRELO_PARTICLE_FIELD(ParticleEmitter, float, MinEmission, m_MinEmission)
KRELO_PARTICLE_FIELD(ParticleEmitter, float, MaxEmission, m_MaxEmission)
KRELO_PARTICLE_FIELD(ParticleEmitter, float, EmitterVelocityScale, m_EmitterVelocityScale)
KRELO_PARTICLE_FIELD(ParticleEmitter, Vector3f, WorldVelocity, m_WorldVelocity)
KRELO_PARTICLE_FIELD(ParticleEmitter, Vector3f, LocalVelocity, m_LocalVelocity)
KRELO_PARTICLE_FIELD(ParticleEmitter, Vector3f, RndVelocity, m_RndVelocity)
KRELO_PARTICLE_FIELD(ParticleEmitter, MonoBoolean, UseWorldSpace, m_UseWorldSpace)
KRELO_PARTICLE_FIELD(ParticleAnimator, MonoBoolean, DoesAnimateColor, m_DoesAnimateColor)
KRELO_PARTICLE_FIELD(ParticleAnimator, Vector3f, WorldRotationAxis, m_WorldRotationAxis)
KRELO_PARTICLE_FIELD(ParticleAnimator, Vector3f, LocalRotationAxis, m_LocalRotationAxis)
KRELO_PARTICLE_FIELD(ParticleAnimator, Vector3f, RndForce, m_RndForce)
KRELO_PARTICLE_FIELD(ParticleAnimator, Vector3f, Force, m_Force)
KRELO_PARTICLE_FIELD(ParticleAnimator, float, SizeGrow, m_SizeGrow)
KRELO_PARTICLE_FIELD(ParticleAnimator, float, Damping, m_Damping)
KRELO_PARTICLE_FIELD(ParticleRenderer, int, ParticleRenderMode, m_StretchParticles)
KRELO_PARTICLE_FIELD(ParticleRenderer, float, LengthScale, m_LengthScale)
KRELO_PARTICLE_FIELD(ParticleRenderer, float, VelocityScale, m_VelocityScale)
KRELO_PARTICLE_FIELD(ParticleRenderer, float, CameraVelocityScale, m_CameraVelocityScale)
KRELO_PARTICLE_FIELD(ParticleRenderer, float, MaxParticleSize, m_MaxParticleSize)
KRELO_PARTICLE_FIELD(ParticleRenderer, float, UvAnimationCycles, m_UVAnimation.cycles)
KRELO_PARTICLE_FIELD(ParticleRenderer, int, UvAnimationXTile, m_UVAnimation.xTile)
KRELO_PARTICLE_FIELD(ParticleRenderer, int, UvAnimationYTile, m_UVAnimation.yTile)
#undef KRELO_PARTICLE_FIELD

// ---- Emitter ----

KRELO_BINDING MonoBoolean ParticleEmitter_Get_Custom_PropEmit(MonoObject* self)
{
    return With<ParticleEmitter, MonoBoolean>(self, [](ParticleEmitter& e) { return MonoBoolean(e.GetEmit()); });
}

// Also links or unlinks the emitter in the list of emitters updated each frame.
KRELO_BINDING void ParticleEmitter_Set_Custom_PropEmit(MonoObject* self, MonoBoolean emit)
{
    With<ParticleEmitter, int>(self, [&](ParticleEmitter& e) {
        // MonoBoolean is an integer type, so the comparison turns any non-zero value into true.
        e.SetEmit(emit != 0);
        return 0;
    });
}

KRELO_BINDING int ParticleEmitter_Get_Custom_PropParticleCount(MonoObject* self)
{
    return With<ParticleEmitter, int>(self, [](ParticleEmitter& e) { return e.GetParticleCount(); });
}

KRELO_BINDING MonoArray* ParticleEmitter_Get_Custom_PropParticles(MonoObject* self)
{
    return With<ParticleEmitter, MonoArray*>(self, [](ParticleEmitter& e) {
        // Checked first, so a layout mismatch raises before any particle is copied.
        MonoClass* klass = ParticleClass();
        // Sized from the current count, because ReadParticles writes into memory the caller
        // provides. With no particles the script gets an array of length 0.
        std::vector<SimpleParticle> particles(size_t(e.GetParticleCount()));
        e.ReadParticles(particles.data(), 0, int(particles.size()));
        return CreateStructArray(particles.data(), int(particles.size()), klass);
    });
}

// At most 16250 particles are read from the array; null clears the particles.
KRELO_BINDING void ParticleEmitter_Set_Custom_PropParticles(MonoObject* self, MonoArray* value)
{
    With<ParticleEmitter, int>(self, [&](ParticleEmitter& e) {
        // Called for its check alone. It must come before the view, which reads the script's
        // memory as SimpleParticle records.
        ParticleClass();
        ManagedArrayView<SimpleParticle> particles(value);
        // The clamp works in size_t before the cast, so that a length such as 3000000000 becomes
        // 2147483647 and not a negative int. It isn't the particle limit named above, which is far
        // lower.
        e.WriteParticles(particles.data(), int(std::min<size_t>(particles.size(), 0x7FFFFFFF)));
        return 0;
    });
}

KRELO_BINDING void ParticleEmitter_CUSTOM_ClearParticles(MonoObject* self)
{
    With<ParticleEmitter, int>(self, [](ParticleEmitter& e) {
        e.ClearParticles();
        return 0;
    });
}

// A negative count emits nothing.
KRELO_BINDING void ParticleEmitter_CUSTOM_Emit2(MonoObject* self, int count)
{
    With<ParticleEmitter, int>(self, [&](ParticleEmitter& e) {
        // Runs ahead of Emit, and also when the count is zero or negative and nothing is emitted.
        e.ResetEmitterPos();
        // Tested while still signed: cast to unsigned, -1 would ask for 4294967295 particles.
        if (count > 0)
            e.Emit(unsigned(count));
        return 0;
    });
}

KRELO_BINDING void ParticleEmitter_CUSTOM_Emit3(MonoObject* self, Vector3f const& position, Vector3f const& velocity,
                                                float size, float energy, ColorRGBAf const& color)
{
    With<ParticleEmitter, int>(self, [&](ParticleEmitter& e) {
        // The overload that takes explicit values for the particle. The colour is converted from
        // floats to ColorRGBA32 first, and the emitter position isn't reset here as it is in
        // Emit2.
        e.Emit(position, velocity, size, energy, ColorRGBA32(color));
        return 0;
    });
}

// ---- Animator ----

KRELO_BINDING MonoBoolean ParticleAnimator_Get_Custom_PropAutodestruct(MonoObject* self)
{
    // The native state isn't a plain bool: any non-zero state reads as true, so a script can't
    // tell those states apart.
    return With<ParticleAnimator, MonoBoolean>(self, [](ParticleAnimator& a) { return MonoBoolean(a.GetAutodestruct() != 0); });
}

// True arms the animator (again, after it fired); false turns it off.
KRELO_BINDING void ParticleAnimator_Set_Custom_PropAutodestruct(MonoObject* self, MonoBoolean on)
{
    With<ParticleAnimator, int>(self, [&](ParticleAnimator& a) {
        a.SetAutodestruct(on != 0);
        return 0;
    });
}

KRELO_BINDING MonoArray* ParticleAnimator_Get_Custom_PropColorAnimation(MonoObject* self)
{
    return With<ParticleAnimator, MonoArray*>(self, [](ParticleAnimator& a) {
        // The native call gets only a pointer, so the five slots here must match the number of
        // keys it writes.
        ColorRGBAf colors[5];
        a.GetColorAnimation(colors);
        return CreateStructArray(colors, 5, ParticleClasses().color);
    });
}

KRELO_BINDING void ParticleAnimator_Set_Custom_PropColorAnimation(MonoObject* self, MonoArray* value)
{
    With<ParticleAnimator, int>(self, [&](ParticleAnimator& a) {
        // Tested before the length, so a null array raises a null exception instead of the message
        // about five colours.
        if (value == nullptr)
            RaiseNullException("");
        ManagedArrayView<ColorRGBAf> colors(value);
        // SetColorAnimation takes a pointer without a count, so the length must be settled here:
        // four colours would let it read past the end. Both the array's own length and the view's
        // must be 5, and on a mismatch the old colours stay.
        if (mono_array_length_safe(value) != 5 || colors.size() != 5)
            RaiseMonoException(" Array needs to contain exactly 5 Colors for colorAnimation.");
        a.SetColorAnimation(colors.data());
        return 0;
    });
}

// ---- Renderer ----

KRELO_BINDING MonoArray* ParticleRenderer_Get_Custom_PropUvTiles(MonoObject* self)
{
    return With<ParticleRenderer, MonoArray*>(self, [](ParticleRenderer& r) {
        const std::vector<Rectf>& frames = r.GetUVFrames();
        return CreateStructArray(frames.data(), int(frames.size()), ParticleClasses().rect);
    });
}

KRELO_BINDING void ParticleRenderer_Set_Custom_PropUvTiles(MonoObject* self, MonoArray* value)
{
    With<ParticleRenderer, int>(self, [&](ParticleRenderer& r) {
        // Null is refused, but an empty array passes and reaches the renderer with a count of 0.
        if (value == nullptr)
            RaiseNullException("");
        ManagedArrayView<Rectf> frames(value);
        // The frames go over as raw Rectf records, so the managed rectangle must keep the same
        // layout.
        r.SetUVFrames(frames.data(), int(frames.size()));
        return 0;
    });
}

// The name is pasted into both sides: Width gives ParticleRenderer_Get_Custom_PropWidthCurve,
// which calls GetWidthCurve. Assigning null is no error; CurveOf turns it into a
// default-constructed curve.
#define KRELO_PARTICLE_CURVE(Name)                                                                       \
    KRELO_BINDING MonoObject* ParticleRenderer_Get_Custom_Prop##Name##Curve(MonoObject* self)            \
    {                                                                                                    \
        return With<ParticleRenderer, MonoObject*>(self,                                                 \
                                                   [](ParticleRenderer& r) { return CurveCopy(r.Get##Name##Curve()); }); \
    }                                                                                                    \
    KRELO_BINDING void ParticleRenderer_Set_Custom_Prop##Name##Curve(MonoObject* self, MonoObject* curve) \
    {                                                                                                    \
        With<ParticleRenderer, int>(self, [&](ParticleRenderer& r) {                                     \
            r.Set##Name##Curve(CurveOf(curve));                                                          \
            return 0;                                                                                    \
        });                                                                                              \
    }

KRELO_PARTICLE_CURVE(Width)
KRELO_PARTICLE_CURVE(Height)
KRELO_PARTICLE_CURVE(Rotation)
#undef KRELO_PARTICLE_CURVE
