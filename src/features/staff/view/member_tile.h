#pragma once

#include "data/db/generated/store_tables.g.h"

#include <QWidget>

#include <functional>
#include <vector>

class QAbstractButton;
class QLabel;
class QMenu;

namespace tarlex::ui {
class AppButton;
}

namespace tarlex::staff {

class DiscountPolicyLine;

// What the more menu and the reactivate button of a member's row ask for.
enum class MemberAction { removePin, deactivate, reactivate };

// Staff icons, glyphs of the icon font.
namespace staff_icons {
inline constexpr char32_t add = 0xE1A2; // user-plus
inline constexpr char32_t owner = 0xE1D6; // crown
inline constexpr char32_t manager = 0xE1FF; // shield-check
inline constexpr char32_t member = 0xE19F; // user
inline constexpr char32_t pin = 0xE4A3; // key-round
inline constexpr char32_t withoutPin = 0xE1E8; // pointer
inline constexpr char32_t reactivate = 0xE148; // rotate-ccw
inline constexpr char32_t more = 0xE0B7; // ellipsis-vertical
inline constexpr char32_t removePin = 0xE10C; // lock-open
inline constexpr char32_t deactivate = 0xE1A3; // user-x
inline constexpr char32_t empty = 0xE1A4; // users
inline constexpr char32_t info = 0xE0F9; // info
inline constexpr char32_t warning = 0xE193; // triangle-alert
} // namespace staff_icons

struct MemberTileOptions {
    MemberRow member;
    bool isSelf = false;
    // Present only when the actor may set the member's PIN.
    std::function<void()> onSetPin {};
    // Present when the actor may manage the member or set their PIN.
    std::function<void(MemberAction)> onAction {};
    bool canManage = false;
    bool canSetPin = false;
    bool showDiscount = false;
    // Present only when the actor may edit the member's discount rule.
    std::function<void()> onDiscount {};
    // The narrow arrangement: the main button under the name block.
    bool compact = false;
};

// One row of the staff list: avatar, name, role and PIN badges, the discount line, the PIN
// or reactivate button and the more menu, each present only where the actor may use it.
class MemberTile final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MemberTile)

public:
    explicit MemberTile(MemberTileOptions options, QWidget* parent = nullptr);

    const MemberRow& member() const { return m_options.member; }
    ui::AppButton* mainButton() const { return m_main; }
    QAbstractButton* moreButton() const { return m_more; }
    // The entries of the more menu in order; empty without a menu.
    const std::vector<MemberAction>& menuEntries() const { return m_entries; }
    DiscountPolicyLine* discountLine() const { return m_discount; }
    QWidget* avatar() const { return m_avatar; }
    QLabel* nameLabel() const { return m_name; }
    // Runs an entry of the more menu as a tap on it would.
    void chooseMenuEntry(MemberAction action);

private:
    QWidget* nameBlock(QWidget& parent);
    QWidget* makeMainButton(QWidget& parent);
    QWidget* makeMoreButton(QWidget& parent);

    MemberTileOptions m_options;
    ui::AppButton* m_main = nullptr;
    QAbstractButton* m_more = nullptr;
    QMenu* m_menu = nullptr;
    std::vector<MemberAction> m_entries;
    DiscountPolicyLine* m_discount = nullptr;
    QWidget* m_avatar = nullptr;
    QLabel* m_name = nullptr;
};

} // namespace tarlex::staff
