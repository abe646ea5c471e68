#pragma once

#include <tessera/container/Array.h>
#include <tessera/container/List.h>
#include <tessera/math/Vector3.h>
#include <tessera/object/Object.h>
#include <tessera/physics/Spring.h>
#include <tessera/physics/Weight.h>
#include <tessera/types/String.h>

#include <cstddef>
#include <memory>

namespace tessera::physics {

class RelaxationPlan;
struct StepConstants;

template <typename T, std::size_t N>
class Relaxator;

// The position integrator of a step: called once per free weight, after its velocity has been updated.
using WeightCallback = Weight<float, 3>& (*)(Weight<float, 3>& weight, float& dt);

// Owner of a network of weights and springs, advanced in time by relax(). All fields are public: callers set
// the parameters and the fixed flags and move pinned weights by writing to them directly.
//
// relax() keeps a plan derived from the springs so that it can compute springs first and then add the
// impulses weight by weight, with results bit-identical to the plain spring-by-spring step: row by row for
// the spring model's grid (GridRelaxation), otherwise through a grid-shaped grouping and per-weight
// incidence lists (RelaxationPlan). connect() and setWeightCount() rebuild it;
// it also notices a changed spring list or weight array. Rest lengths, stiffness, positions, velocities,
// masses, fixed flags and the relaxator's parameters are read afresh on every step; the ends of a spring are
// set by connect() and must not be rewritten.
//
// Units: positions are in the caller's length unit (metres, say) and dt in seconds; velocities are length
// units per second, gravity length units per second squared, damping per second. The uniform stiffness K
// is an acceleration per unit of stretch, per second squared (1/s²): a spring stretched by x changes its
// ends' velocities by K·x·dt each step. In per-spring mode a spring's stiffness k over a weight's mass
// plays that part (k in mass units per second squared).
//
// Stable range: the step is semi-implicit Euler, which stays bounded while K·dt² < 2 / s, where s is the
// largest number of springs on one weight (per-spring mode: the largest sum of k / mass over a weight's
// springs, times dt², below 2). The spring model's grid has s = 8, so K·dt² < 0.25 is safe: the demo
// steps K = 60 with dt = 0.025 s (K·dt² = 0.0375). Past the bound the film may still hold for a while (a
// 50 × 50 film held up to about 0.35 and blew up within a few steps at 0.6); a negative K pushes
// stretched springs further apart and never settles. Damping takes energy out at any value ≥ 0 and
// does not widen the range much.
//
// Threads: used by one thread at a time; takes no locks.
template <>
class Relaxator<float, 3> : public Object {
    TESSERA_CLASS(Object, "Relaxator")

public:
    // The weights.
    using WeightType = Weight<float, 3>;
    // The springs.
    using SpringType = Spring<float, 3>;

    Relaxator();
    ~Relaxator() override;
    Relaxator(const Relaxator&) = delete;
    Relaxator& operator=(const Relaxator&) = delete;

    // Removes all springs and weights, then creates n weights in their initial state.
    void setWeightCount(unsigned n);
    // Appends a spring from weight a to weight b and links it at the head of both ends' chains. The indices
    // are the caller's responsibility: they stay below the weight count.
    void connect(unsigned a, unsigned b, float springStiffness);
    // Freezes the current shape: every spring's rest length and length become its current length, its
    // impulse zero; every velocity becomes zero, fixed weights' included.
    void resetRestLengths();
    // One time step of length dt (seconds; see the stable range above). Stiffness 0 selects per-spring
    // mode (each spring's own stiffness, each weight's mass); any other value is the constant of every
    // spring with all masses 1. A spring whose ends coincide exerts no force in that step.
    void relax(WeightCallback callback, float dt);
    // Threads that may share the spring pass of a large grid in uniform mode (the weights are always
    // finished in order on the calling thread): 0, the default, picks by the grid's size; 1 keeps the step
    // on the calling thread.
    void setStepThreads(unsigned threads);

    // Acceleration of every free weight, length units per second squared (dt × gravity is added each step).
    Vector3<float> gravity{0.0f, 0.0f, 0.0f};
    // The point masses, by value.
    Array<WeightType> weights;
    // The springs, in connect order; their addresses never change.
    List<SpringType> springs;
    // 0: each spring's own stiffness and each weight's mass; otherwise that constant for all, masses 1
    // (per second squared; stable while stiffness × dt² < 2 / springs on one weight).
    float stiffness = 0.0f;
    // Per second: velocities decay by exp(-dt × damping) each step.
    float damping = 0.0f;

private:
    void relaxPerSpring(WeightCallback callback, float dt, const StepConstants& constants);

    std::unique_ptr<RelaxationPlan> plan;
};

} // namespace tessera::physics
