#!/usr/bin/env python3
"""Writes platform/media/tv/TvPlanTables.h, the channel plans of TvRegions.cpp, from a plan
list of "name=kHz" lines (tests/data/tv-plans.txt).

Every plan here gives each channel a number inside the registration strings: 1..69 on the
antenna band, 1..125 on cable. Channels whose names are numbers keep them; named channels get
the numbers below. Run from the repository's top:

    tools/tv-plans/make-tv-plans.py tests/data/tv-plans.txt > platform/media/tv/TvPlanTables.h
    clang-format -i platform/media/tv/TvPlanTables.h
"""

import re
import sys


def read_plans(path):
    plans, current = {}, None
    for line in open(path, encoding="utf-8"):
        if not line.strip():
            continue
        if not line.startswith(" "):
            current = line.split()[0]
            plans[current] = []
        else:
            for item in line.split():
                name, khz = item.split("=")
                plans[current].append((name, int(khz)))
    return plans


def numeric(name):
    return re.fullmatch(r"[0-9]+", name) is not None


class Plan:
    def __init__(self, ident, comment):
        self.ident, self.comment, self.channels = ident, comment, {}

    def add(self, number, name, khz):
        assert number not in self.channels, (self.ident, number, name)
        self.channels[number] = (name, khz)


def take(src, names):
    """The channels of `src` named in `names`, in that order."""
    table = dict(src)
    return [(n, table[n]) for n in names]


def numbered(plan, src, low, high):
    for name, khz in src:
        if numeric(name) and low <= int(name) <= high:
            plan.add(int(name), None, khz)


def in_order(plan, channels, first):
    """Named channels onto numbers from `first` up, lowest carrier first."""
    for k, (name, khz) in enumerate(sorted(channels, key=lambda c: c[1])):
        plan.add(first + k, name, khz)


def by_name(plan, channels, first):
    """Named channels onto numbers from `first` up, in the order given."""
    for k, (name, khz) in enumerate(channels):
        plan.add(first + k, name, khz)


def build(p):
    out = []

    us = Plan("us-bcast", "US and Korean antenna channels 2..69 (70..83 do not fit the antenna "
              "string and carry nothing since the UHF band was cut back).")
    numbered(us, p["us-bcast"], 2, 69)
    out.append(("kUsBroadcast", us, 2, 69))

    usc = Plan("us-cable", "The standard US and Korean cable plan, channels 1..125 (T7..T14, "
               "the return band, have no number).")
    numbered(usc, p["us-cable"], 1, 125)
    out.append(("kUsCable", usc, 1, 125))

    jp = Plan("japan-bcast", "Japanese antenna channels 1..62.")
    numbered(jp, p["japan-bcast"], 1, 62)
    out.append(("kJapanBroadcast", jp, 1, 62))

    jpc = Plan("japan-cable", "Japanese cable channels 13..63.")
    numbered(jpc, p["japan-cable"], 13, 63)
    out.append(("kJapanCable", jpc, 13, 63))

    ew = p["europe-west"]
    vhf_e = [f"E{n}" for n in range(2, 13)]
    specials = ["S01", "S02", "S03"] + [f"SE{n}" for n in range(1, 21)] + \
               [f"S{n}" for n in range(21, 42)]

    west = Plan("europe-west-bcast", "Western European antenna channels (PAL-B/G): E2..E12 as "
                "2..12, UHF 21..69 as numbers.")
    by_name(west, take(ew, vhf_e), 2)
    numbered(west, ew, 21, 69)
    out.append(("kEuropeWestBroadcast", west, 2, 69))

    westc = Plan("europe-west-cable", "Western European cable: E2..E12 and 21..69 keep their "
                 "antenna numbers; the special channels S01..S03, SE1..SE20 and S21..S41 follow "
                 "from 70 in carrier order (S01 70, SE1 73, S21 93, S41 113).")
    by_name(westc, take(ew, vhf_e), 2)
    numbered(westc, ew, 21, 69)
    in_order(westc, take(ew, specials), 70)
    out.append(("kEuropeWestCable", westc, 2, 113))

    ee = p["europe-east"]
    r = [f"R{n}" for n in range(1, 13)]
    east = Plan("europe-east-bcast", "Eastern European antenna channels (SECAM-D/K, PAL-D/K): "
                "R1..R12 as 1..12, UHF 21..69 as numbers.")
    by_name(east, take(ee, r), 1)
    numbered(east, ee, 21, 69)
    out.append(("kEuropeEastBroadcast", east, 1, 69))

    eastc = Plan("europe-east-cable", "Eastern European cable. The plan has 133 channels, more "
                 "than the 125 numbers of the cable string; it keeps the 122 in use on D/K "
                 "networks and leaves out the Western VHF channels E2..E12 (7 MHz apart, not "
                 "used there; E5 is R6's carrier anyway). R1..R12 are 1..12, SR1..SR8 13..20, "
                 "UHF 21..69 as numbers, S01..S41 as on Western cable (70..113), SR11..SR19 "
                 "114..122.")
    by_name(eastc, take(ee, r), 1)
    by_name(eastc, take(ee, [f"SR{n}" for n in range(1, 9)]), 13)
    numbered(eastc, ee, 21, 69)
    in_order(eastc, take(ee, specials), 70)
    by_name(eastc, take(ee, [f"SR{n}" for n in range(11, 20)]), 114)
    out.append(("kEuropeEastCable", eastc, 1, 122))

    fr = p["france"]
    k = [f"K{n:02d}" for n in range(1, 11)]
    fra = Plan("france-bcast", "French antenna channels (SECAM-L): K01..K10 as 1..10, UHF "
               "21..69 as numbers.")
    by_name(fra, take(fr, k), 1)
    numbered(fra, fr, 21, 69)
    out.append(("kFranceBroadcast", fra, 1, 69))

    frc = Plan("france-cable", "French cable: K01..K10 and 21..69 as on the antenna; KB..KQ and "
               "H01..H19 follow from 70 in carrier order (KB 70, H01 86, H19 104).")
    by_name(frc, take(fr, k), 1)
    numbered(frc, fr, 21, 69)
    in_order(frc, take(fr, [f"K{c}" for c in "BCDEFGHIJKLMNOPQ"] +
                        [f"H{n:02d}" for n in range(1, 20)]), 70)
    out.append(("kFranceCable", frc, 1, 104))

    it = Plan("italy", "Italian channels (antenna and cable): A..H, H1, H2 as 1..10, UHF 21..69 "
              "as numbers.")
    by_name(it, take(p["italy"], list("ABCDEFGH") + ["H1", "H2"]), 1)
    numbered(it, p["italy"], 21, 69)
    out.append(("kItaly", it, 1, 69))

    nz = Plan("newzealand", "New Zealand channels (antenna and cable): 1..11 and 21..69.")
    numbered(nz, p["newzealand"], 1, 69)
    out.append(("kNewZealand", nz, 1, 69))

    au_src = dict(p["australia"])
    au = Plan("australia", "Australian antenna channels on today's allocation: VHF 1..12 with "
              "the 7 MHz raster's 9A and 12, UHF 28..69 with 36..38 at 583.25, 590.25 and "
              "597.25 MHz (an older list has 36 at 591.25 and no 37, 38). Channel 0 is 13, 5A 14, "
              "9A 15, as nothing else uses those numbers.")
    for n in range(1, 12):
        au.add(n, None, au_src[str(n)])
    au.add(12, None, 223250)
    au.add(13, "0", au_src["0"])
    au.add(14, "5A", au_src["5A"])
    au.add(15, "9A", 203250)
    for n in range(28, 70):
        au.add(n, None, {36: 583250, 37: 590250, 38: 597250}.get(n) or au_src[str(n)])
    out.append(("kAustralia", au, 1, 69))

    opt = Plan("australia-optus", "Australian cable channels 1..55.")
    numbered(opt, p["australia-optus"], 1, 55)
    out.append(("kAustraliaCable", opt, 1, 55))

    uk = Plan("uk-uhf", "British and Irish antenna channels (PAL-I): UHF 21..69.")
    numbered(uk, ew, 21, 69)
    out.append(("kUkBroadcast", uk, 21, 69))

    ie = Plan("ireland", "Irish cable (also the British choice on cable): UHF 21..69 as numbers, "
              "A0..A36 from 70 in carrier order (A0 70, A36 106).")
    numbered(ie, p["ireland"], 21, 69)
    in_order(ie, [c for c in p["ireland"] if c[0].startswith("A")], 70)
    out.append(("kIrelandCable", ie, 21, 106))

    za = Plan("southafrica", "South African channels (antenna and cable): VHF 4..13 (4 at "
              "175.25 MHz, as the national allocation numbers Band III), UHF 21..69.")
    numbered(za, p["southafrica"], 4, 69)
    out.append(("kSouthAfrica", za, 4, 69))

    cn_src = p["china-bcast"]
    cn = Plan("china-bcast", "Chinese antenna channels by their broadcast numbers DS-1..DS-56: "
              "DS-1..DS-5 in Band I, DS-6..DS-12 in Band III, DS-13..DS-24 and, past the gap, "
              "DS-25..DS-56 in UHF. The carriers are the cable list's (channels 1..5, 13..19, "
              "51..62 and 63..94 there).")
    ds = list(range(1, 6)) + list(range(13, 20)) + list(range(51, 95))
    src = dict(cn_src)
    for k, n in enumerate(ds):
        cn.add(k + 1, None, src[str(n)])
    out.append(("kChinaBroadcast", cn, 1, 56))

    cnc = Plan("china-cable", "Chinese cable channels 1..94, as the cable list numbers them.")
    numbered(cnc, cn_src, 1, 94)
    out.append(("kChinaCable", cnc, 1, 94))

    ar = Plan("argentina", "Argentinian cable channels 001..093 as 1..93.")
    for name, khz in p["argentina"]:
        ar.add(int(name), None, khz)
    out.append(("kArgentinaCable", ar, 1, 93))
    return out


def main():
    plans = read_plans(sys.argv[1])
    print("#pragma once")
    print()
    print("// The channel plans of TvRegions.cpp, written by tools/tv-plans/make-tv-plans.py from")
    print("// tests/data/tv-plans.txt; edit the script and run it again rather than this file.")
    print()
    print('#include "platform/media/tv/TvRegions.h"')
    print()
    print("namespace tvplans {")
    for var, plan, first, last in build(plans):
        numbers = sorted(plan.channels)
        assert numbers[0] == first and numbers[-1] == last, (plan.ident, numbers[0], numbers[-1])
        print()
        words = ("// " + plan.comment).split(" ")
        line = ""
        for w in words:
            if len(line) + len(w) + 1 > 100:
                print(line)
                line = "//"
            line = (line + " " + w) if line else w
        print(line)
        print(f"inline constexpr TvChannel {var}Channels[] = {{")
        for n in numbers:
            name, khz = plan.channels[n]
            shown = f'"{name}"' if name else "nullptr"
            print(f"    {{{n}, {shown}, {khz}}},")
        print("};")
        print(f'inline constexpr TvPlan {var}{{"{plan.ident}", {var}Channels, {first}, {last}}};')
    print()
    print("} // namespace tvplans")


main()
