#pragma once
// A hash map from key text that is looked up with a string_view, without building a string.

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
};

template <class Value>
using KeyMap = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;
