#include "driver/forms/WildcardMatch.h"

namespace quandrix {

bool WildcardMatch(std::string_view text, std::string_view filter)
{
    while (true) {
        const std::size_t first = filter.find_first_not_of('*');
        // Only stars left (or nothing): they match whatever remains, even nothing.
        if (first == std::string_view::npos)
            return true;
        filter.remove_prefix(first);
        const std::string_view piece = filter.substr(0, filter.find('*'));
        const std::size_t found = text.find(piece);
        if (found == std::string_view::npos)
            return false;
        text.remove_prefix(found + piece.size());
        filter.remove_prefix(piece.size());
    }
}

} // namespace quandrix
