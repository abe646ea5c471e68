/*
 * Builds a network of point weights joined by springs and advances it one time step at a time.
 * Springs hold addresses into the weight array, so setting the weight count comes first, then
 * connecting, then fixing the rest lengths, then stepping. Changes to the network's structure
 * invalidate the plan. A step first offers uniform stiffness to the plan and otherwise runs its
 * own two passes, springs and then weights.
 */
#include <tessera/physics/Relaxator.h>

#include <tessera/physics/RelaxationPlan.h>
#include <tessera/physics/StepConstants.h>

#include <cmath>

namespace tessera::physics {

namespace {

using WeightType = Weight<float, 3>;
using SpringType = Spring<float, 3>;

float distance(const WeightType& a, const WeightType& b)
{
    const float dx = a.position.x - b.position.x;
    const float dy = a.position.y - b.position.y;
    const float dz = a.position.z - b.position.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

} // namespace

Relaxator<float, 3>::Relaxator() : plan(std::make_unique<RelaxationPlan>())
{
}

Relaxator<float, 3>::~Relaxator()
{
    springs.clear();
}

void Relaxator<float, 3>::setWeightCount(unsigned n)
{
    weights.clear();
    springs.clear();
    weights.setSize(n);
    plan->invalidate();
}

void Relaxator<float, 3>::connect(unsigned a, unsigned b, float springStiffness)
{
    SpringType* spring = springs.append();
    WeightType& first = weights[a];
    WeightType& second = weights[b];
    spring->stiffness = springStiffness;
    spring->first = &first;
    spring->second = &second;
    // Both old heads are read before either is replaced: if a equals b, replacing one first would
    // make the spring its own successor.
    spring->nextOfFirst = first.firstSpring;
    spring->nextOfSecond = second.firstSpring;
    second.firstSpring = spring;
    first.firstSpring = spring;
    plan->invalidate();
}

void Relaxator<float, 3>::resetRestLengths()
{
    for (SpringType& spring : springs) {
        const float length = distance(*spring.first, *spring.second);
        spring.restLength = length;
        spring.length = length;
        spring.impulse = {0.0f, 0.0f, 0.0f};
    }
    for (WeightType& weight : weights)
        weight.velocity = {0.0f, 0.0f, 0.0f};
}

void Relaxator<float, 3>::setStepThreads(unsigned threads)
{
    plan->setThreads(threads);
}

void Relaxator<float, 3>::relax(WeightCallback callback, float dt)
{
    const StepConstants constants{
        dt * stiffness, std::exp(-dt * damping), {dt * gravity.x, dt * gravity.y, dt * gravity.z}};
    // A refusal leaves the state untouched, so the plain step below cannot add the impulses twice.
    if (stiffness != 0.0f && plan->relaxUniform(*this, callback, dt, constants))
        return;
    relaxPerSpring(callback, dt, constants);
}

// The plain step, spring by spring: per-spring mode, and uniform mode for springs the plan cannot handle.
void Relaxator<float, 3>::relaxPerSpring(WeightCallback callback, float dt, const StepConstants& constants)
{
    const bool uniform = stiffness != 0.0f;
    const float dtK = constants.dtK;
    // This pass writes no positions, so every spring is measured on the shape at the start of the
    // step.
    for (SpringType& spring : springs) {
        WeightType& a = *spring.first;
        WeightType& b = *spring.second;
        const Vector3<float> d{a.position.x - b.position.x, a.position.y - b.position.y, a.position.z - b.position.z};
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        Vector3<float> e{0.0f, 0.0f, 0.0f};
        if (uniform) {
            // With a at x = 3, b at 0, rest length 2 and dtK 0.1, f is 1/3 × 0.1 and e.x is 0.1: a
            // loses 0.1 and b gains it, drawing them together. Coincident ends give 0 instead of a
            // division by zero.
            const float f = length > 0.0f ? (length - spring.restLength) / length * dtK : 0.0f;
            e = d * f;
            a.velocity -= e;
            b.velocity += e;
        } else {
            // The difference is reversed here and so are the signs below, so a stretched spring
            // still pulls, but the stored impulse points the opposite way from uniform mode.
            const float f = length > 0.0f ? (spring.restLength - length) / length * spring.stiffness * dt : 0.0f;
            e = d * f;
            a.velocity += e * (1.0f / a.mass);
            b.velocity -= e * (1.0f / b.mass);
        }
        spring.impulse = e;
        spring.length = length;
    }
    const float decay = constants.decay;
    const Vector3<float>& g = constants.g;
    // Runs after all springs, so decay also scales this step's impulses and the callback sees the
    // finished velocity.
    for (WeightType& weight : weights) {
        if (weight.fixed)
            continue;
        weight.velocity = {weight.velocity.x * decay + g.x, weight.velocity.y * decay + g.y,
                           weight.velocity.z * decay + g.z};
        if (callback)
            callback(weight, dt);
    }
}

} // namespace tessera::physics
