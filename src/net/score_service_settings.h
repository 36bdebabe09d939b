#pragma once
// What the game and the score service agree on. Our own service
// (tools/scoreservice/score_service.py) reads its settings from this file
// too, line by line: keep each setting on one line, in the form it has.

#include <cstdint>

namespace net {

// The number under which the service knows this game (field "i" of every request).
inline constexpr int32_t kScoreGameId = 7035;

// The service's address as the game names it. Only the "server" file in the
// program folder reaches the wire; our service serves this path, on this
// port unless told another.
inline constexpr char kScoreServiceUrl[] = "http://127.0.0.1:8035/ope/GenericKestrel_v1.php";

// The 64 characters of an encoded query, by the value of a 6-bit group: each
// stands in a URL query without escaping.
inline constexpr char kQueryAlphabet[] = "xyM9oWa2niTmYeNOEUZ51LPc46dFCKHj0s7B_frzgAuGltXpR-h8DkQbSJ3VvIwq";

}  // namespace net
