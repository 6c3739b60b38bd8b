// How a token is shown: it is a secret, and the screen may be shared or logged.
#pragma once

#include <cstddef>
#include <string>

namespace clarid {

// A long token keeps only the first three characters that tell tokens apart, a short
// one shows nothing: "AbC*************".
inline std::string MaskedToken(const std::string& token) {
  constexpr std::size_t kShownFrom = 8;  // shorter tokens would give too much away
  constexpr std::size_t kShown = 3;
  const std::size_t shown = token.size() >= kShownFrom ? kShown : 0;
  return token.substr(0, shown) + std::string(token.size() - shown, '*');
}

}  // namespace clarid
