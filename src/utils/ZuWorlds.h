#pragma once
// Which world's piece graphics a world uses: ten of the 23 worlds borrow the pieces of an
// earlier one. The game picks a level's sprite sheets with it and the asset generator
// draws sheets only for the worlds that map to themselves, so both read this one table.

constexpr long ZuWorldGetMirrorIndex(long world) {
    switch (world) {
        case 7:
            return 1;
        case 9:
            return 2;
        case 11:
            return 3;
        case 13:
            return 4;
        case 16:
            return 5;
        case 18:
            return 6;
        case 19:
            return 8;
        case 20:
            return 10;
        case 22:
            return 12;
        case 23:
            return 14;
        default:
            return world;
    }
}
