#pragma once

#include <tessera/physics/Relaxator.h>
#include <tessera/physics/StepConstants.h>

#include <cstddef>
#include <cstdint>

namespace tessera::physics {

// What the row kernels of a grid step need: the grid, where its springs are, the step's constants. Plain
// data, so that kernels built for other instruction sets can share it.
//
// The grid is the spring model's: weight (r, c) has index r · columns + c; the springs of row r < rows − 1
// are, column by column, right, down, down-right and down-left where the neighbour exists (4 · columns − 3
// of them), those of the last row right only.
struct GridJob {
    // The weight type of the spring model's network.
    using WeightType = Weight<float, 3>;
    // The spring type of the spring model's network.
    using SpringType = Spring<float, 3>;

    // The network's weights, row by row.
    WeightType* weights;
    // Weights in a row.
    std::uint32_t columns;
    // Rows of weights.
    std::uint32_t rows;
    // Start of each row's spring items in the list's pool, when the row has no table.
    char* const* rowBase;
    // Each row's springs one by one, or null for a row whose items lie evenly in the pool: spring k of row r
    // is rowTable[r][k] when the row has a table, else the item rowBase[r] + k · itemStride.
    SpringType* const* const* rowTable;
    // Bytes from one spring item to the next within a row without a table.
    std::size_t itemStride;
    // Floats per component array of a row's impulses and positions (columns rounded up, plus room for the
    // widest vector to read past the end).
    std::uint32_t pitch;

    // Called for each weight once its velocity and position are final.
    WeightCallback callback;
    // The step's time, which the callback may change.
    float* dt;
    // What the step derives from its time and the relaxator's parameters.
    StepConstants constants;
    // Whether the serial step asks for the lines of the rows ahead: when the caches may have been swept since
    // the last step, or the grid is larger than they hold.
    bool lookAhead;
};

// Row banks: 12 arrays of pitch floats, the impulse components of the right, down, down-right and
// down-left springs of a row by column. Mirrors: 3 arrays of pitch floats, a row's positions.
constexpr std::uint32_t GRID_BANK_ARRAYS = 12;
// Arrays of a row's position mirror.
constexpr std::uint32_t GRID_MIRROR_ARRAYS = 3;

// The row kernels of one instruction set, chosen at run time by what the processor has.
struct GridKernels {
    // The instruction set's name ("sse2", "avx2").
    const char* name;
    // Vector width in floats.
    std::uint32_t lanes;
    // The whole step on the calling thread, rows in order; scratch holds two banks and two mirrors.
    void (*relaxSerial)(const GridJob& job, float* scratch);
    // Copies row r's positions into a mirror.
    void (*loadRow)(const GridJob& job, std::uint32_t r, float* mirror);
    // Computes the springs of row r from the mirrors of rows r and r + 1 (the latter unused for the last
    // row): writes their lengths and impulses and the impulses into the bank.
    void (*computeRow)(const GridJob& job, std::uint32_t r, const float* mirror, const float* nextMirror, float* bank);
    // Finishes the weights of row r from the banks of rows r − 1 (unused for row 0) and r.
    void (*finishRow)(const GridJob& job, std::uint32_t r, const float* previousBank, const float* bank);
};

// The baseline kernels, which every x86-64 processor runs.
extern const GridKernels gridKernelsSse2;
#if defined(TESSERA_WIDE_VECTORS)
extern const GridKernels gridKernelsAvx2;
#endif

} // namespace tessera::physics
