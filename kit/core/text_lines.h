#pragma once
// Many short texts kept back to back in one buffer, with where each ends:
// a list box of a million lines takes two blocks, filled without a request
// per line and given back in two frees.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

class TextLines {
public:
    void push_back(std::string_view text) {
        bytes_ += text;
        ends_.push_back(bytes_.size());
    }
    std::string_view operator[](std::size_t i) const {
        const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(bytes_).substr(begin, ends_[i] - begin);
    }
    std::size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    void clear() {
        bytes_.clear();
        bytes_.shrink_to_fit();
        ends_.clear();
        ends_.shrink_to_fit();
    }

private:
    std::string bytes_;
    std::vector<std::size_t> ends_;
};

}  // namespace kit
