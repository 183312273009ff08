/*
 * Assembles a value from parser events on an explicit stack of open levels. A start event takes a
 * level, key() chooses the member slot that the next value fills, and an end event gives the level
 * back and passes the finished container to put(). That stores it in the level below, or in m_out
 * when none is open. The code relies on the parser's order: a key before each member's value and
 * an end for its start.
 */
#include "core/json_value_builder.h"

namespace tarlex {

namespace {

// Below this many members a look along them is quicker than keeping an index of their keys.
constexpr std::size_t kIndexedFrom = 16;

} // namespace

JsonValueBuilder::Open& JsonValueBuilder::open(bool object)
{
    // A slot is added only when nesting goes deeper than before. That can move the whole vector,
    // so a reference to a level must not be kept across open().
    if (m_open.size() == m_depth)
        m_open.emplace_back();
    Open& level = m_open[m_depth++];
    level.object = object;
    if (!object)
        level.array = Json::array();
    return level;
}

bool JsonValueBuilder::start_object(std::size_t)
{
    open(true);
    return true;
}

bool JsonValueBuilder::start_array(std::size_t)
{
    open(false);
    return true;
}

bool JsonValueBuilder::key(Json::string_t& value)
{
    Open& level = m_open[m_depth - 1];
    std::vector<Member>& members = level.members;
    if (members.size() < kIndexedFrom) {
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (members[i].first == value) {
                // A repeated key points back at its first slot, where put() overwrites the old
                // value.
                level.next = i;
                return true;
            }
        }
    } else {
        // An empty index here means this object has just reached 16 members, so the keys gathered
        // so far are entered once.
        if (level.index.empty()) {
            level.index.reserve(members.size() * 2);
            for (std::size_t i = 0; i < members.size(); ++i)
                level.index.emplace(members[i].first, i);
        }
        // The index copies the key, so this must come before the key is moved into the members.
        const auto [found, added] = level.index.emplace(value, members.size());
        if (!added) {
            level.next = found->second;
            return true;
        }
    }
    level.next = members.size();
    members.emplace_back(std::move(value), Json());
    return true;
}

bool JsonValueBuilder::end_object()
{
    Open& level = m_open[m_depth - 1];
    Json value(Json::value_t::object);
    auto& object = value.get_ref<Json::object_t&>();
    // Reserved whole, the members are moved in and never copied on a growth of the vector
    // (a member's constant key makes its move a copy).
    object.reserve(level.members.size());
    for (Member& member : level.members)
        object.Json::object_t::Container::emplace_back(std::move(member.first), std::move(member.second));
    level.members.clear();
    if (!level.index.empty())
        level.index.clear();
    // The level is released before put(), which would otherwise store the object in itself instead
    // of its parent.
    --m_depth;
    return put(std::move(value));
}

bool JsonValueBuilder::end_array()
{
    Json value = std::move(m_open[m_depth - 1].array);
    --m_depth;
    return put(std::move(value));
}

bool JsonValueBuilder::put(Json&& value)
{
    if (m_depth == 0) {
        m_out = std::move(value);
        return true;
    }
    Open& level = m_open[m_depth - 1];
    if (level.object)
        level.members[level.next].second = std::move(value);
    else
        level.array.get_ref<Json::array_t&>().push_back(std::move(value));
    return true;
}

} // namespace tarlex
