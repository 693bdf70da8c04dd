// The two catalogue screens (species and hats), their rows and the controls they share: the handles and helpers their
// files use. A control reaches the open screen through the base object: a read takes the first screen, a write goes to
// every one.
#pragma once

#include "catalog/CatalogData.h"
#include "hud/Hud.h"
#include "shop/Gear.h"
#include "text/Text.h"

PWL_DECLARE_SCRIPT(weight_to_rarity_string)

namespace game::catalog::screen
{

using fish::Keeper;
using fish::Read;
using fish::Write;

inline pwl::Object Catalog{"Catalog", 556}, Hatalog{"Hatalog", 557}, HatalogItem{"HatalogItem", 558},
    Fishalog{"Fishalog", 560}, CatalogItem{"CatalogItem", 561}, icon_Catalog{"icon_Catalog", 562},
    CatalogTab{"CatalogTab", 563}, CatalogUp{"CatalogUp", 564}, CatalogDown{"CatalogDown", 565},
    CatalogSurface{"CatalogSurface", 566}, CatalogHandle{"CatalogHandle", 567}, icon_Rods{"icon_Rods", 337},
    icon_Reset{"icon_Reset", 347}, Message_MoreMoney{"Message_MoreMoney", 415},
    Message_AlreadyHat{"Message_AlreadyHat", 372};

// The scroll track stretched between the arrows; the small UI text and the description text.
inline pwl::Sprite spr_scroll_track{"spr_scroll_track", 61};
inline pwl::Font fnt_small{"fnt_small", 2}, fnt_desc{"fnt_desc", 4};

// The screen variables (both screens keep them under these names) and the controls' own.
inline pwl::Var reset_icon{"reset_icon"}, width{"width"}, height{"height"}, tab{"tab"}, selected{"selected"},
    cup{"cup"}, cdown{"cdown"}, handle{"handle"}, surfw{"surfw"}, surfh{"surfh"}, surfx{"surfx"}, surfy{"surfy"},
    csurf{"csurf"}, cs{"cs"}, scroll_y{"scroll_y"}, scroll_vel{"scroll_vel"}, scroll_height{"scroll_height"}, py{"py"},
    fish_count{"fish_count"}, fish_total_health{"fish_total_health"}, fish_completion{"fish_completion"},
    entry_index{"index"}, old_y{"old_y"}, yoffset{"yoffset"}, ys{"ys"}, ymax{"ymax"}, i{"i"}, j{"j"}, k{"k"},
    item{"item"}, image_speed{"image_speed"}, image_blend{"image_blend"}, image_yscale{"image_yscale"},
    image_xscale{"image_xscale"}, image_index{"image_index"}, mouse_x{"mouse_x"}, mouse_y{"mouse_y"};

inline constexpr int32_t kBlack = 0, kWhite = 16777215;
inline constexpr int32_t kAlignLeft = 0, kAlignCentre = 1, kAlignRight = 2, kAlignTop = 0, kAlignMiddle = 1,
                         kAlignBottom = 2;
// Thumb travel per pixel of list scroll.
inline constexpr double kThumbRatio = 0.03;
// The shortest the thumb is drawn, however long the list.
inline constexpr double kThumbMin = 8;

inline pwl::Function surface_create{"surface_create"}, surface_exists{"surface_exists"},
    surface_set_target{"surface_set_target"}, surface_reset_target{"surface_reset_target"},
    surface_free{"surface_free"}, draw_clear_alpha{"draw_clear_alpha"}, draw_surface{"draw_surface"},
    draw_set_alpha{"draw_set_alpha"}, draw_sprite_general{"draw_sprite_general"}, sprite_get_width{"sprite_get_width"},
    sprite_get_height{"sprite_get_height"}, object_get_sprite{"object_get_sprite"}, array_height_2d{"array_height_2d"},
    array_length_2d{"array_length_2d"}, variable_instance_exists{"variable_instance_exists"},
    sprite_exists{"sprite_exists"};

// Creates a control of the screen at (x, y) and returns its id.
inline pwl::Value Make(const pwl::Object& object, const pwl::Value& x, const pwl::Value& y)
{
    return instance_create(x, y, object.index());
}

// The spring and damping both screens run every step: an offset above the top or past the end is pulled a tenth of
// the way back, then the velocity moves the list and halves.
void ScrollStep(pwl::Instance& self);

// The frame both screens draw before their list: the translucent backdrop and the track between the arrows.
void DrawFrame(pwl::Instance& self);

// Makes the list surface the drawing target, cleared, making it again at the screen's size when it was lost.
void BeginList(pwl::Instance& self);

// Ends the list: draws the surface into the panel and the completion line (a fraction, shown as a whole percent).
void EndList(pwl::Instance& self, const pwl::Value& completion);

// Where a screen opens: 40 right of the rods icon's home and `below` under it, 600 x 340, kept relative to the
// Keeper's x.
void PlaceScreen(pwl::Instance& self, double below);

// The controls every screen creates: tabs at the panel's top (labels in order), the arrows and the thumb at its right,
// the list surface and the drag area over it.
void MakeControls(pwl::Instance& self, std::initializer_list<const char*> labels);

// Closes every open menu and catalogue screen.
void CloseMenus();

} // namespace game::catalog::screen
