#pragma once

#include <tessera/physics/Relaxator.h>

#include <cstdint>
#include <vector>

namespace tessera::physics {

// The uniform-mode step for springs laid out as the spring model builds its grid: every weight, visited in
// index order, connected to its right, lower, lower-right and lower-left neighbours where they exist.
//
// Every weight then has the same pattern of incident springs, so the per-weight sums of the two-phase step
// come from four impulse arrays, one per spring class, read at fixed offsets. The arrays are padded by a
// border of slots that hold -0 where a missing spring would have been added and +0 where it would have been
// subtracted: adding -0 and subtracting +0 leave every float, -0 included, as it was, so the edge weights
// need no code of their own and every velocity sees exactly the additions of the spring-by-spring step, in
// the same order.
class RelaxationGrid {
public:
    using RelaxatorType = Relaxator<float, 3>;
    using WeightType = Weight<float, 3>;
    using SpringType = Spring<float, 3>;

    // Whether the springs (with their ends as weight indices) form such a grid; if so, the grid is ready to
    // step them.
    bool build(const std::vector<SpringType*>& springs, const std::vector<std::uint32_t>& firstEnd,
               const std::vector<std::uint32_t>& secondEnd, std::uint32_t weightCount);
    void relax(RelaxatorType& relaxator, WeightCallback callback, float& dt);
    // Whether grids built from now on may use eight lanes where the processor has them; tests turn it off to
    // check the four-lane step on the same machine.
    static void allowWideLanes(bool allowed);

private:
    // Spring classes in the order in which a weight connects them.
    enum Class : unsigned { RIGHT, DOWN, DOWN_RIGHT, DOWN_LEFT, CLASSES };
    // Columns of padding on the left of each row of slots.
    static constexpr std::uint32_t LEFT_PADDING = 4;

    struct Step {
        WeightType* weights;
        WeightCallback callback;
        float* dt;
        float dtK;
        float decay;
        Vector3<float> g;
    };

    std::uint32_t slot(std::uint32_t row, std::uint32_t column) const
    {
        return (row + 1) * stride + LEFT_PADDING + column;
    }
    bool matchesGrid(const std::vector<std::uint32_t>& firstEnd, const std::vector<std::uint32_t>& secondEnd) const;
    void placeSprings(const std::vector<SpringType*>& springs);
    void fillPadding();

    void load(const WeightType* weights);
    void computeRow(std::uint32_t row, unsigned classes, float dtK);
    void finishRow(const Step& step, std::uint32_t row);
    void restorePadding(std::uint32_t row, unsigned classes);
    // The same eight lanes at a time, where the processor has them.
    void computeRowWide(std::uint32_t row, unsigned classes, float dtK);
    void finishRowWide(const Step& step, std::uint32_t row);

    std::uint32_t columns = 0;
    std::uint32_t rows = 0;
    // Slots per row: the columns rounded up to whole vectors, plus padding on both sides.
    std::uint32_t stride = 0;
    std::uint32_t vectorColumns = 0;
    bool wide = false;

    // Per class and slot, the spring whose length and impulse are written there; missing springs and the
    // lanes past the last column write into scratch instead.
    std::vector<SpringType*> spring[CLASSES];
    SpringType scratch;

    // Mirror of the positions and the impulses per class, one array per component, in slots.
    std::vector<float> px, py, pz;
    std::vector<float> ex[CLASSES], ey[CLASSES], ez[CLASSES];
};

} // namespace tessera::physics
