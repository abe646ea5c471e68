#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace tessera::graphics3d {

// A recorded sequence of GL calls: for every call one ARGUMENT entry per parameter, in parameter order,
// then one CALL entry holding the function's address. Nothing replays a list yet.
class CommandList {
public:
    // Entry kind: the address of a GL function, after its arguments.
    static constexpr std::uint32_t CALL = 1;
    // Entry kind: one argument word.
    static constexpr std::uint32_t ARGUMENT = 4;

    // One recorded word and its kind.
    struct Entry {
        // CALL or ARGUMENT.
        std::uint32_t kind;
        // The argument or the function's address.
        std::uintptr_t value;
    };

    // Appends one entry.
    void add(std::uint32_t kind, std::uintptr_t value) { entries.push_back({kind, value}); }

    // Records function(arguments...): each argument as its value word (floats by their bits, pointers by
    // their address), then the call.
    template <typename Function, typename... Arguments>
    void record(Function* function, Arguments... arguments)
    {
        (add(ARGUMENT, word(arguments)), ...);
        add(CALL, reinterpret_cast<std::uintptr_t>(function));
    }

    // Entries recorded.
    std::size_t getCount() const { return entries.size(); }
    // Entry index.
    const Entry& operator[](std::size_t index) const { return entries[index]; }
    // Removes every entry.
    void clear() { entries.clear(); }

private:
    template <typename T>
    static std::uintptr_t word(T value)
    {
        if constexpr (std::is_pointer_v<T>) {
            return reinterpret_cast<std::uintptr_t>(value);
        } else if constexpr (std::is_floating_point_v<T>) {
            float single = static_cast<float>(value);
            std::uint32_t bits;
            std::memcpy(&bits, &single, sizeof bits);
            return bits;
        } else {
            return static_cast<std::uintptr_t>(value);
        }
    }

    std::vector<Entry> entries;
};

} // namespace tessera::graphics3d
