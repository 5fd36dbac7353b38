// Which pairs may still react: the partner arrays of every reaction.
#include "dynamics/PDcalc.h"

// An instance binds once in each reaction: while a partner array of the
// reaction holds it, in either role, it takes no further test there (in a
// reaction of a species with itself the loop meets every pair in both
// orders, and would otherwise count it twice). Being stopped by another
// reaction keeps nobody from this one, but a pair that has reacted, in any
// reaction, does not react again.
bool PDcalc::may_react(const REACTION& reaction, const PROT& A, const PROT& B) const {
    const auto a = static_cast<std::size_t>(A.index);
    const auto b = static_cast<std::size_t>(B.index);
    for (const std::vector<std::int32_t>& partner : reaction.partner)
        if (partner.at(a) >= 0 || partner.at(b) >= 0) return false;
    // Only an event stops an instance: two instances that are not stopped
    // have reacted with nobody.
    if (!A.stopped && !B.stopped) return true;
    for (const REACTION& other : model.reactions) {
        if (other.order != 2 || other.partner.size() != 2) continue;
        if (other.partner[0].at(a) == B.index || other.partner[0].at(b) == A.index) return false;
    }
    return true;
}
