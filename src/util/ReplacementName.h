#pragma once
#include <cstddef>
#include <functional>
#include <string>

// The longest path a receiver stores: its directory entry holds 94 characters and a NUL.
constexpr std::size_t kReceiverPathLimit = 94;

// The temporary names an upload writes under before its file takes the target's place:
// "NAME.<tag>.~sm" beside the target, where the tag is six characters of [A-Za-z0-9] drawn for
// that one upload, so that no other run, and no file of the user's, shares it. The ending ".~sm"
// is one a receiver never loads or lists as a program.
constexpr std::size_t kReplacementTagLength = 6;

// Six characters of [A-Za-z0-9] from the system's random source; each of the 62 equally likely.
// Empty when the system gives no random bytes.
std::string DrawReplacementTag();

// Where the draws below take their tags from: DrawReplacementTag unless a test put a source of
// its own in place. Answers the source it replaced.
using TReplacementTagSource = std::function<std::string()>;
TReplacementTagSource SetReplacementTagSource(TReplacementTagSource source);

// The temporary name of the path with this tag. When it would be longer than limit, the name
// part (never the folder) is shortened to fit. Empty when the path has no name part after its
// last "\" or "/", when not even one character of it would fit, or when the tag is not six
// characters of [A-Za-z0-9].
std::string ReplacementName(const std::string& path, const std::string& tag,
                            std::size_t limit = kReceiverPathLimit);

// Whether the path has temporary names at all (see above): a target whose name leaves no room
// for the tag has none.
bool HasReplacementName(const std::string& path, std::size_t limit = kReceiverPathLimit);

// A temporary name for the path, drawn afresh while taken() says a drawn name is already in use;
// empty when the path has none, when the system gives no random bytes, or when no free name came
// in a few draws.
std::string DrawReplacementName(const std::string& path,
                                const std::function<bool(const std::string&)>& taken,
                                std::size_t limit = kReceiverPathLimit);

// Whether the candidate is a temporary name of the path with some tag: what an upload to the
// path may have written under and left behind.
bool IsReplacementNameOf(const std::string& candidate, const std::string& path,
                         std::size_t limit = kReceiverPathLimit);
