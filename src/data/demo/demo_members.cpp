/*
 * Builds the fixed staff list on first use and hands out the same vector by reference from then
 * on.
 */
#include "data/demo/demo_members.h"

namespace tarlex {

namespace {

DemoMember demoMember(const char* ar, const char* ckb, const char* kmr, const char* en, const char* de, const char* pin,
    const char* roleKey)
{
    DemoMember member;
    // The plain name is the Arabic text again, for callers that do not pick a language.
    member.name = QString::fromUtf8(ar);
    member.names = {
        { QStringLiteral("ar"), QString::fromUtf8(ar) },
        { QStringLiteral("ckb"), QString::fromUtf8(ckb) },
        { QStringLiteral("kmr"), QString::fromUtf8(kmr) },
        { QStringLiteral("en"), QString::fromUtf8(en) },
        { QStringLiteral("de"), QString::fromUtf8(de) },
    };
    member.pin = QLatin1String(pin);
    member.roleKey = QLatin1String(roleKey);
    return member;
}

} // namespace

const std::vector<DemoMember>& demoMembers()
{
    // Positions matter: the seeder pairs ids and PIN hashes with members by index and takes index
    // 0 as the owner and 1 as the cashier.
    static const std::vector<DemoMember> members {
        demoMember("آزاد كريم", "ئازاد کەریم", "ئازاد کەریم", "Azad Karim", "Azad Karim", "6058", "OWNER"),
        demoMember("سارا أحمد", "سارا ئەحمەد", "سارا ئەحمەد", "Sara Ahmed", "Sara Ahmed", "3872", "CASHIER"),
        demoMember("ريبين عمر", "ڕێبین عومەر", "ڕێبین عومەر", "Rebin Omar", "Rebin Omar", "2947", "MANAGER"),
    };
    return members;
}

} // namespace tarlex
