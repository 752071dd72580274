#pragma once
// The compressed help file: a Huffman code over the text's bytes, written as
// the header, the inner-node table and the bit stream.
#include <string>
#include <string_view>

namespace helpc {

// Any bytes at all. The last byte's spare bits never complete a line end, so
// nothing past the text's last newline reads back as a line.
std::string encodeHelpText(std::string_view text);

}  // namespace helpc
