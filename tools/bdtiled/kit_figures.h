// kit_figures.h: the figure tiles of the Tiled kit, one a line in the order of the tiles of
// brambledash-figures: its picture's name (figures/NAME.png), the class its objects have,
// and its size in cells (the game's). tiled.h makes KIT_FIGURE_TABLE of it, and
// assets/tiled/CMakeLists.txt reads the names from it for the kit's outputs: so each entry
// stays on one line, the name first, in quotes.
KIT_FIGURE("hero",    CLASS_HERO,    HERO_COLUMNS, HERO_ROWS)
KIT_FIGURE("grandma", CLASS_GRANDMA, HERO_COLUMNS, HERO_ROWS)
KIT_FIGURE("item1",   CLASS_ITEM,    1, 1)
KIT_FIGURE("item2",   CLASS_ITEM,    1, 1)
KIT_FIGURE("item3",   CLASS_ITEM,    1, 1)
KIT_FIGURE("item4",   CLASS_ITEM,    1, 1)
KIT_FIGURE("item5",   CLASS_ITEM,    1, 1)
