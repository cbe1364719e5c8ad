/*
 * Defines twenty channel plans as constant tables, each an array of TvChannel entries followed by
 * a TvPlan that pairs a name string with that array and the lowest and highest channel numbers in
 * it; in every plan those two bounds equal the numbers of the array's first and last entries. Each
 * entry holds a channel number, a label (nullptr where the number is shown as it is, as for UHF
 * 21..69) and the carrier in kHz, so 583250 is 583.25 MHz. Within a table the numbers rise
 * strictly, but carriers need not, and whole stretches of numbers can be skipped, so a number
 * between a plan's two bounds may have no entry at all. Being inline constexpr, each table is a
 * single object however many sources include the header.
 */
#pragma once

// The channel plans of TvRegions.cpp, written by tools/tv-plans/make-tv-plans.py from
// tests/data/tv-plans.txt; edit the script and run it again rather than this file.

#include "platform/media/tv/TvRegions.h"

namespace tvplans {

// US and Korean antenna channels 2..69 (70..83 do not fit the antenna string and carry nothing
// since the UHF band was cut back).
inline constexpr TvChannel kUsBroadcastChannels[] = {
    {2, nullptr, 55250},   {3, nullptr, 61250},   {4, nullptr, 67250},   {5, nullptr, 77250},
    {6, nullptr, 83250},   {7, nullptr, 175250},  {8, nullptr, 181250},  {9, nullptr, 187250},
    {10, nullptr, 193250}, {11, nullptr, 199250}, {12, nullptr, 205250}, {13, nullptr, 211250},
    {14, nullptr, 471250}, {15, nullptr, 477250}, {16, nullptr, 483250}, {17, nullptr, 489250},
    {18, nullptr, 495250}, {19, nullptr, 501250}, {20, nullptr, 507250}, {21, nullptr, 513250},
    {22, nullptr, 519250}, {23, nullptr, 525250}, {24, nullptr, 531250}, {25, nullptr, 537250},
    {26, nullptr, 543250}, {27, nullptr, 549250}, {28, nullptr, 555250}, {29, nullptr, 561250},
    {30, nullptr, 567250}, {31, nullptr, 573250}, {32, nullptr, 579250}, {33, nullptr, 585250},
    {34, nullptr, 591250}, {35, nullptr, 597250}, {36, nullptr, 603250}, {37, nullptr, 609250},
    {38, nullptr, 615250}, {39, nullptr, 621250}, {40, nullptr, 627250}, {41, nullptr, 633250},
    {42, nullptr, 639250}, {43, nullptr, 645250}, {44, nullptr, 651250}, {45, nullptr, 657250},
    {46, nullptr, 663250}, {47, nullptr, 669250}, {48, nullptr, 675250}, {49, nullptr, 681250},
    {50, nullptr, 687250}, {51, nullptr, 693250}, {52, nullptr, 699250}, {53, nullptr, 705250},
    {54, nullptr, 711250}, {55, nullptr, 717250}, {56, nullptr, 723250}, {57, nullptr, 729250},
    {58, nullptr, 735250}, {59, nullptr, 741250}, {60, nullptr, 747250}, {61, nullptr, 753250},
    {62, nullptr, 759250}, {63, nullptr, 765250}, {64, nullptr, 771250}, {65, nullptr, 777250},
    {66, nullptr, 783250}, {67, nullptr, 789250}, {68, nullptr, 795250}, {69, nullptr, 801250},
};
// The 68 entries run without a gap from 2 to 69, so every number between the bounds has a carrier.
// VHF comes in two runs: 2..6 at 55250..83250 kHz, with a 10 MHz jump from 4 (67250) to 5 (77250),
// and 7..13 at 175250..211250 in 6 MHz steps. UHF 14..69 steps by 6 MHz from 471250, so channel n
// is 471250 + (n - 14) * 6000 kHz; for 69 that is 471250 + 55 * 6000 = 801250. No entry has a
// label.
inline constexpr TvPlan kUsBroadcast{"us-bcast", kUsBroadcastChannels, 2, 69};

// The standard US and Korean cable plan, channels 1..125 (T7..T14, the return band, have no
// number).
inline constexpr TvChannel kUsCableChannels[] = {
    {1, nullptr, 73250},    {2, nullptr, 55250},    {3, nullptr, 61250},    {4, nullptr, 67250},
    {5, nullptr, 77250},    {6, nullptr, 83250},    {7, nullptr, 175250},   {8, nullptr, 181250},
    {9, nullptr, 187250},   {10, nullptr, 193250},  {11, nullptr, 199250},  {12, nullptr, 205250},
    {13, nullptr, 211250},  {14, nullptr, 121250},  {15, nullptr, 127250},  {16, nullptr, 133250},
    {17, nullptr, 139250},  {18, nullptr, 145250},  {19, nullptr, 151250},  {20, nullptr, 157250},
    {21, nullptr, 163250},  {22, nullptr, 169250},  {23, nullptr, 217250},  {24, nullptr, 223250},
    {25, nullptr, 229250},  {26, nullptr, 235250},  {27, nullptr, 241250},  {28, nullptr, 247250},
    {29, nullptr, 253250},  {30, nullptr, 259250},  {31, nullptr, 265250},  {32, nullptr, 271250},
    {33, nullptr, 277250},  {34, nullptr, 283250},  {35, nullptr, 289250},  {36, nullptr, 295250},
    {37, nullptr, 301250},  {38, nullptr, 307250},  {39, nullptr, 313250},  {40, nullptr, 319250},
    {41, nullptr, 325250},  {42, nullptr, 331250},  {43, nullptr, 337250},  {44, nullptr, 343250},
    {45, nullptr, 349250},  {46, nullptr, 355250},  {47, nullptr, 361250},  {48, nullptr, 367250},
    {49, nullptr, 373250},  {50, nullptr, 379250},  {51, nullptr, 385250},  {52, nullptr, 391250},
    {53, nullptr, 397250},  {54, nullptr, 403250},  {55, nullptr, 409250},  {56, nullptr, 415250},
    {57, nullptr, 421250},  {58, nullptr, 427250},  {59, nullptr, 433250},  {60, nullptr, 439250},
    {61, nullptr, 445250},  {62, nullptr, 451250},  {63, nullptr, 457250},  {64, nullptr, 463250},
    {65, nullptr, 469250},  {66, nullptr, 475250},  {67, nullptr, 481250},  {68, nullptr, 487250},
    {69, nullptr, 493250},  {70, nullptr, 499250},  {71, nullptr, 505250},  {72, nullptr, 511250},
    {73, nullptr, 517250},  {74, nullptr, 523250},  {75, nullptr, 529250},  {76, nullptr, 535250},
    {77, nullptr, 541250},  {78, nullptr, 547250},  {79, nullptr, 553250},  {80, nullptr, 559250},
    {81, nullptr, 565250},  {82, nullptr, 571250},  {83, nullptr, 577250},  {84, nullptr, 583250},
    {85, nullptr, 589250},  {86, nullptr, 595250},  {87, nullptr, 601250},  {88, nullptr, 607250},
    {89, nullptr, 613250},  {90, nullptr, 619250},  {91, nullptr, 625250},  {92, nullptr, 631250},
    {93, nullptr, 637250},  {94, nullptr, 643250},  {95, nullptr, 91250},   {96, nullptr, 97250},
    {97, nullptr, 103250},  {98, nullptr, 109250},  {99, nullptr, 115250},  {100, nullptr, 649250},
    {101, nullptr, 655250}, {102, nullptr, 661250}, {103, nullptr, 667250}, {104, nullptr, 673250},
    {105, nullptr, 679250}, {106, nullptr, 685250}, {107, nullptr, 691250}, {108, nullptr, 697250},
    {109, nullptr, 703250}, {110, nullptr, 709250}, {111, nullptr, 715250}, {112, nullptr, 721250},
    {113, nullptr, 727250}, {114, nullptr, 733250}, {115, nullptr, 739250}, {116, nullptr, 745250},
    {117, nullptr, 751250}, {118, nullptr, 757250}, {119, nullptr, 763250}, {120, nullptr, 769250},
    {121, nullptr, 775250}, {122, nullptr, 781250}, {123, nullptr, 787250}, {124, nullptr, 793250},
    {125, nullptr, 799250},
};
// All 125 numbers are present, but carriers are far from number order: 1 sits at 73250, between 4
// (67250) and 5 (77250); 14..22 fill 121250..169250, below 7..13; 95..99 fill 91250..115250; and
// 100 resumes at 649250, 6 MHz past 94. The long runs step by 6 MHz: 23..94 are 217250 + (n - 23)
// * 6000 (94 gives 643250) and 100..125 are 649250 + (n - 100) * 6000 (125 gives 799250). Numbers
// 2..13 have the same carriers as in the antenna table above; from 14 on the two tables part.
inline constexpr TvPlan kUsCable{"us-cable", kUsCableChannels, 1, 125};

// Japanese antenna channels 1..62.
inline constexpr TvChannel kJapanBroadcastChannels[] = {
    {1, nullptr, 91250},   {2, nullptr, 97250},   {3, nullptr, 103250},  {4, nullptr, 171250},
    {5, nullptr, 177250},  {6, nullptr, 183250},  {7, nullptr, 189250},  {8, nullptr, 193250},
    {9, nullptr, 199250},  {10, nullptr, 205250}, {11, nullptr, 211250}, {12, nullptr, 217250},
    {13, nullptr, 471250}, {14, nullptr, 477250}, {15, nullptr, 483250}, {16, nullptr, 489250},
    {17, nullptr, 495250}, {18, nullptr, 501250}, {19, nullptr, 507250}, {20, nullptr, 513250},
    {21, nullptr, 519250}, {22, nullptr, 525250}, {23, nullptr, 531250}, {24, nullptr, 537250},
    {25, nullptr, 543250}, {26, nullptr, 549250}, {27, nullptr, 555250}, {28, nullptr, 561250},
    {29, nullptr, 567250}, {30, nullptr, 573250}, {31, nullptr, 579250}, {32, nullptr, 585250},
    {33, nullptr, 591250}, {34, nullptr, 597250}, {35, nullptr, 603250}, {36, nullptr, 609250},
    {37, nullptr, 615250}, {38, nullptr, 621250}, {39, nullptr, 627250}, {40, nullptr, 633250},
    {41, nullptr, 639250}, {42, nullptr, 645250}, {43, nullptr, 651250}, {44, nullptr, 657250},
    {45, nullptr, 663250}, {46, nullptr, 669250}, {47, nullptr, 675250}, {48, nullptr, 681250},
    {49, nullptr, 687250}, {50, nullptr, 693250}, {51, nullptr, 699250}, {52, nullptr, 705250},
    {53, nullptr, 711250}, {54, nullptr, 717250}, {55, nullptr, 723250}, {56, nullptr, 729250},
    {57, nullptr, 735250}, {58, nullptr, 741250}, {59, nullptr, 747250}, {60, nullptr, 753250},
    {61, nullptr, 759250}, {62, nullptr, 765250},
};
// All 62 numbers are present. 1..3 sit at 91250..103250 kHz and 4..12 at 171250..217250, where
// 4..7 step by 6 MHz but 7 to 8 is only 4 MHz (189250 to 193250), so the VHF carriers follow no
// single formula. 13..62 step by 6 MHz from 471250: channel n is 471250 + (n - 13) * 6000, e.g. 62
// gives 471250 + 49 * 6000 = 765250. These are the US antenna table's carriers for 14..63 under
// numbers one lower.
inline constexpr TvPlan kJapanBroadcast{"japan-bcast", kJapanBroadcastChannels, 1, 62};

// Japanese cable channels 13..63.
inline constexpr TvChannel kJapanCableChannels[] = {
    {13, nullptr, 109250}, {14, nullptr, 115250}, {15, nullptr, 121250}, {16, nullptr, 127250},
    {17, nullptr, 133250}, {18, nullptr, 139250}, {19, nullptr, 145250}, {20, nullptr, 151250},
    {21, nullptr, 157250}, {22, nullptr, 165250}, {23, nullptr, 223250}, {24, nullptr, 231250},
    {25, nullptr, 237250}, {26, nullptr, 243250}, {27, nullptr, 249250}, {28, nullptr, 253250},
    {29, nullptr, 259250}, {30, nullptr, 265250}, {31, nullptr, 271250}, {32, nullptr, 277250},
    {33, nullptr, 283250}, {34, nullptr, 289250}, {35, nullptr, 295250}, {36, nullptr, 301250},
    {37, nullptr, 307250}, {38, nullptr, 313250}, {39, nullptr, 319250}, {40, nullptr, 325250},
    {41, nullptr, 331250}, {42, nullptr, 337250}, {43, nullptr, 343250}, {44, nullptr, 349250},
    {45, nullptr, 355250}, {46, nullptr, 361250}, {47, nullptr, 367250}, {48, nullptr, 373250},
    {49, nullptr, 379250}, {50, nullptr, 385250}, {51, nullptr, 391250}, {52, nullptr, 397250},
    {53, nullptr, 403250}, {54, nullptr, 409250}, {55, nullptr, 415250}, {56, nullptr, 421250},
    {57, nullptr, 427250}, {58, nullptr, 433250}, {59, nullptr, 439250}, {60, nullptr, 445250},
    {61, nullptr, 451250}, {62, nullptr, 457250}, {63, nullptr, 463250},
};
// The table begins at 13, so 1..12 have no entry and the lower bound is 13, not 1; above that all
// 51 numbers up to 63 are present. 13..21 step by 6 MHz from 109250 (21 is 157250), 22 is 8 MHz
// higher at 165250, and 23 leaps to 223250. The next steps are uneven, 8, 6, 6, 6 and 4 MHz up to
// 28 at 253250, after which 28..63 run 6 MHz apart: 253250 + 35 * 6000 = 463250 for 63. No entry
// has a label.
inline constexpr TvPlan kJapanCable{"japan-cable", kJapanCableChannels, 13, 63};

// Western European antenna channels (PAL-B/G): E2..E12 as 2..12, UHF 21..69 as numbers.
inline constexpr TvChannel kEuropeWestBroadcastChannels[] = {
    {2, "E2", 48250},      {3, "E3", 55250},      {4, "E4", 62250},      {5, "E5", 175250},
    {6, "E6", 182250},     {7, "E7", 189250},     {8, "E8", 196250},     {9, "E9", 203250},
    {10, "E10", 210250},   {11, "E11", 217250},   {12, "E12", 224250},   {21, nullptr, 471250},
    {22, nullptr, 479250}, {23, nullptr, 487250}, {24, nullptr, 495250}, {25, nullptr, 503250},
    {26, nullptr, 511250}, {27, nullptr, 519250}, {28, nullptr, 527250}, {29, nullptr, 535250},
    {30, nullptr, 543250}, {31, nullptr, 551250}, {32, nullptr, 559250}, {33, nullptr, 567250},
    {34, nullptr, 575250}, {35, nullptr, 583250}, {36, nullptr, 591250}, {37, nullptr, 599250},
    {38, nullptr, 607250}, {39, nullptr, 615250}, {40, nullptr, 623250}, {41, nullptr, 631250},
    {42, nullptr, 639250}, {43, nullptr, 647250}, {44, nullptr, 655250}, {45, nullptr, 663250},
    {46, nullptr, 671250}, {47, nullptr, 679250}, {48, nullptr, 687250}, {49, nullptr, 695250},
    {50, nullptr, 703250}, {51, nullptr, 711250}, {52, nullptr, 719250}, {53, nullptr, 727250},
    {54, nullptr, 735250}, {55, nullptr, 743250}, {56, nullptr, 751250}, {57, nullptr, 759250},
    {58, nullptr, 767250}, {59, nullptr, 775250}, {60, nullptr, 783250}, {61, nullptr, 791250},
    {62, nullptr, 799250}, {63, nullptr, 807250}, {64, nullptr, 815250}, {65, nullptr, 823250},
    {66, nullptr, 831250}, {67, nullptr, 839250}, {68, nullptr, 847250}, {69, nullptr, 855250},
};
// The 60 entries are 2..12 and 21..69, so 13..20 lie inside the bounds 2..69 with no entry. Each
// VHF label is E followed by its number. E2..E4 sit at 48250, 55250 and 62250 kHz, 7 MHz apart,
// and E5..E12 keep the 7 MHz step from 175250: channel n is 175250 + (n - 5) * 7000, so E12 gives
// 224250. UHF steps by 8 MHz: channel n is 471250 + (n - 21) * 8000, e.g. 69 gives 471250 + 48 *
// 8000 = 855250.
inline constexpr TvPlan kEuropeWestBroadcast{"europe-west-bcast", kEuropeWestBroadcastChannels, 2,
                                             69};

// Western European cable: E2..E12 and 21..69 keep their antenna numbers; the special channels
// S01..S03, SE1..SE20 and S21..S41 follow from 70 in carrier order (S01 70, SE1 73, S21 93, S41
// 113).
inline constexpr TvChannel kEuropeWestCableChannels[] = {
    {2, "E2", 48250},      {3, "E3", 55250},      {4, "E4", 62250},      {5, "E5", 175250},
    {6, "E6", 182250},     {7, "E7", 189250},     {8, "E8", 196250},     {9, "E9", 203250},
    {10, "E10", 210250},   {11, "E11", 217250},   {12, "E12", 224250},   {21, nullptr, 471250},
    {22, nullptr, 479250}, {23, nullptr, 487250}, {24, nullptr, 495250}, {25, nullptr, 503250},
    {26, nullptr, 511250}, {27, nullptr, 519250}, {28, nullptr, 527250}, {29, nullptr, 535250},
    {30, nullptr, 543250}, {31, nullptr, 551250}, {32, nullptr, 559250}, {33, nullptr, 567250},
    {34, nullptr, 575250}, {35, nullptr, 583250}, {36, nullptr, 591250}, {37, nullptr, 599250},
    {38, nullptr, 607250}, {39, nullptr, 615250}, {40, nullptr, 623250}, {41, nullptr, 631250},
    {42, nullptr, 639250}, {43, nullptr, 647250}, {44, nullptr, 655250}, {45, nullptr, 663250},
    {46, nullptr, 671250}, {47, nullptr, 679250}, {48, nullptr, 687250}, {49, nullptr, 695250},
    {50, nullptr, 703250}, {51, nullptr, 711250}, {52, nullptr, 719250}, {53, nullptr, 727250},
    {54, nullptr, 735250}, {55, nullptr, 743250}, {56, nullptr, 751250}, {57, nullptr, 759250},
    {58, nullptr, 767250}, {59, nullptr, 775250}, {60, nullptr, 783250}, {61, nullptr, 791250},
    {62, nullptr, 799250}, {63, nullptr, 807250}, {64, nullptr, 815250}, {65, nullptr, 823250},
    {66, nullptr, 831250}, {67, nullptr, 839250}, {68, nullptr, 847250}, {69, nullptr, 855250},
    {70, "S01", 69250},    {71, "S02", 76250},    {72, "S03", 83250},    {73, "SE1", 105250},
    {74, "SE2", 112250},   {75, "SE3", 119250},   {76, "SE4", 126250},   {77, "SE5", 133250},
    {78, "SE6", 140250},   {79, "SE7", 147250},   {80, "SE8", 154250},   {81, "SE9", 161250},
    {82, "SE10", 168250},  {83, "SE11", 231250},  {84, "SE12", 238250},  {85, "SE13", 245250},
    {86, "SE14", 252250},  {87, "SE15", 259250},  {88, "SE16", 266250},  {89, "SE17", 273250},
    {90, "SE18", 280250},  {91, "SE19", 287250},  {92, "SE20", 294250},  {93, "S21", 303250},
    {94, "S22", 311250},   {95, "S23", 319250},   {96, "S24", 327250},   {97, "S25", 335250},
    {98, "S26", 343250},   {99, "S27", 351250},   {100, "S28", 359250},  {101, "S29", 367250},
    {102, "S30", 375250},  {103, "S31", 383250},  {104, "S32", 391250},  {105, "S33", 399250},
    {106, "S34", 407250},  {107, "S35", 415250},  {108, "S36", 423250},  {109, "S37", 431250},
    {110, "S38", 439250},  {111, "S39", 447250},  {112, "S40", 455250},  {113, "S41", 463250},
};
// The first 60 entries repeat the Western antenna table exactly, so 13..20 are missing here too,
// inside the bounds 2..113. The 44 labelled entries 70..113 rise in carrier, although all of them
// lie below UHF 21 at 471250: S01..S03 at 69250..83250 kHz, 7 MHz apart; SE1..SE10 at 105250 + (n
// - 73) * 7000, so SE10 (82) gives 168250; SE11..SE20 at 231250..294250 in 7 MHz steps; and
// S21..S41 at 303250 + (n - 93) * 8000, so S41 (113) gives 463250.
inline constexpr TvPlan kEuropeWestCable{"europe-west-cable", kEuropeWestCableChannels, 2, 113};

// Eastern European antenna channels (SECAM-D/K, PAL-D/K): R1..R12 as 1..12, UHF 21..69 as numbers.
inline constexpr TvChannel kEuropeEastBroadcastChannels[] = {
    {1, "R1", 49750},      {2, "R2", 59250},      {3, "R3", 77250},      {4, "R4", 85250},
    {5, "R5", 93250},      {6, "R6", 175250},     {7, "R7", 183250},     {8, "R8", 191250},
    {9, "R9", 199250},     {10, "R10", 207250},   {11, "R11", 215250},   {12, "R12", 223250},
    {21, nullptr, 471250}, {22, nullptr, 479250}, {23, nullptr, 487250}, {24, nullptr, 495250},
    {25, nullptr, 503250}, {26, nullptr, 511250}, {27, nullptr, 519250}, {28, nullptr, 527250},
    {29, nullptr, 535250}, {30, nullptr, 543250}, {31, nullptr, 551250}, {32, nullptr, 559250},
    {33, nullptr, 567250}, {34, nullptr, 575250}, {35, nullptr, 583250}, {36, nullptr, 591250},
    {37, nullptr, 599250}, {38, nullptr, 607250}, {39, nullptr, 615250}, {40, nullptr, 623250},
    {41, nullptr, 631250}, {42, nullptr, 639250}, {43, nullptr, 647250}, {44, nullptr, 655250},
    {45, nullptr, 663250}, {46, nullptr, 671250}, {47, nullptr, 679250}, {48, nullptr, 687250},
    {49, nullptr, 695250}, {50, nullptr, 703250}, {51, nullptr, 711250}, {52, nullptr, 719250},
    {53, nullptr, 727250}, {54, nullptr, 735250}, {55, nullptr, 743250}, {56, nullptr, 751250},
    {57, nullptr, 759250}, {58, nullptr, 767250}, {59, nullptr, 775250}, {60, nullptr, 783250},
    {61, nullptr, 791250}, {62, nullptr, 799250}, {63, nullptr, 807250}, {64, nullptr, 815250},
    {65, nullptr, 823250}, {66, nullptr, 831250}, {67, nullptr, 839250}, {68, nullptr, 847250},
    {69, nullptr, 855250},
};
// The 61 entries are 1..12 and 21..69, so 13..20 lie inside the bounds 1..69 with no entry. Each
// VHF label is R followed by its number. R1..R5 are unevenly spaced (49750, 59250, 77250, 85250
// and 93250 kHz); R6..R12 step by 8 MHz from 175250, channel n being 175250 + (n - 6) * 8000, so
// R12 gives 223250. The UHF entries match the Western antenna table entry for entry, 471250 + (n -
// 21) * 8000.
inline constexpr TvPlan kEuropeEastBroadcast{"europe-east-bcast", kEuropeEastBroadcastChannels, 1,
                                             69};

// Eastern European cable. The plan has 133 channels, more than the 125 numbers of the cable string;
// it keeps the 122 in use on D/K networks and leaves out the Western VHF channels E2..E12 (7 MHz
// apart, not used there; E5 is R6's carrier anyway). R1..R12 are 1..12, SR1..SR8 13..20, UHF 21..69
// as numbers, S01..S41 as on Western cable (70..113), SR11..SR19 114..122.
inline constexpr TvChannel kEuropeEastCableChannels[] = {
    {1, "R1", 49750},      {2, "R2", 59250},      {3, "R3", 77250},      {4, "R4", 85250},
    {5, "R5", 93250},      {6, "R6", 175250},     {7, "R7", 183250},     {8, "R8", 191250},
    {9, "R9", 199250},     {10, "R10", 207250},   {11, "R11", 215250},   {12, "R12", 223250},
    {13, "SR1", 111250},   {14, "SR2", 119250},   {15, "SR3", 127250},   {16, "SR4", 135250},
    {17, "SR5", 143250},   {18, "SR6", 151250},   {19, "SR7", 159250},   {20, "SR8", 167250},
    {21, nullptr, 471250}, {22, nullptr, 479250}, {23, nullptr, 487250}, {24, nullptr, 495250},
    {25, nullptr, 503250}, {26, nullptr, 511250}, {27, nullptr, 519250}, {28, nullptr, 527250},
    {29, nullptr, 535250}, {30, nullptr, 543250}, {31, nullptr, 551250}, {32, nullptr, 559250},
    {33, nullptr, 567250}, {34, nullptr, 575250}, {35, nullptr, 583250}, {36, nullptr, 591250},
    {37, nullptr, 599250}, {38, nullptr, 607250}, {39, nullptr, 615250}, {40, nullptr, 623250},
    {41, nullptr, 631250}, {42, nullptr, 639250}, {43, nullptr, 647250}, {44, nullptr, 655250},
    {45, nullptr, 663250}, {46, nullptr, 671250}, {47, nullptr, 679250}, {48, nullptr, 687250},
    {49, nullptr, 695250}, {50, nullptr, 703250}, {51, nullptr, 711250}, {52, nullptr, 719250},
    {53, nullptr, 727250}, {54, nullptr, 735250}, {55, nullptr, 743250}, {56, nullptr, 751250},
    {57, nullptr, 759250}, {58, nullptr, 767250}, {59, nullptr, 775250}, {60, nullptr, 783250},
    {61, nullptr, 791250}, {62, nullptr, 799250}, {63, nullptr, 807250}, {64, nullptr, 815250},
    {65, nullptr, 823250}, {66, nullptr, 831250}, {67, nullptr, 839250}, {68, nullptr, 847250},
    {69, nullptr, 855250}, {70, "S01", 69250},    {71, "S02", 76250},    {72, "S03", 83250},
    {73, "SE1", 105250},   {74, "SE2", 112250},   {75, "SE3", 119250},   {76, "SE4", 126250},
    {77, "SE5", 133250},   {78, "SE6", 140250},   {79, "SE7", 147250},   {80, "SE8", 154250},
    {81, "SE9", 161250},   {82, "SE10", 168250},  {83, "SE11", 231250},  {84, "SE12", 238250},
    {85, "SE13", 245250},  {86, "SE14", 252250},  {87, "SE15", 259250},  {88, "SE16", 266250},
    {89, "SE17", 273250},  {90, "SE18", 280250},  {91, "SE19", 287250},  {92, "SE20", 294250},
    {93, "S21", 303250},   {94, "S22", 311250},   {95, "S23", 319250},   {96, "S24", 327250},
    {97, "S25", 335250},   {98, "S26", 343250},   {99, "S27", 351250},   {100, "S28", 359250},
    {101, "S29", 367250},  {102, "S30", 375250},  {103, "S31", 383250},  {104, "S32", 391250},
    {105, "S33", 399250},  {106, "S34", 407250},  {107, "S35", 415250},  {108, "S36", 423250},
    {109, "S37", 431250},  {110, "S38", 439250},  {111, "S39", 447250},  {112, "S40", 455250},
    {113, "S41", 463250},  {114, "SR11", 231250}, {115, "SR12", 239250}, {116, "SR13", 247250},
    {117, "SR14", 255250}, {118, "SR15", 263250}, {119, "SR16", 271250}, {120, "SR17", 279250},
    {121, "SR18", 287250}, {122, "SR19", 295250},
};
// Unlike the Western and French cable tables this one has no holes: every number from the bound 1
// to the bound 122 has an entry. R1..R12 and UHF 21..69 are the antenna table's; SR1..SR8 fill
// 13..20 at 111250 + (n - 13) * 8000 (SR8 gives 167250); 70..113 copy the Western cable entries,
// labels and all; and SR11..SR19 step by 8 MHz from 231250, so SR19 gives 231250 + 8 * 8000 =
// 295250. Some carriers appear twice: SE11 (83) and SR11 (114) both at 231250, SE19 (91) and SR18
// (121) both at 287250.
inline constexpr TvPlan kEuropeEastCable{"europe-east-cable", kEuropeEastCableChannels, 1, 122};

// French antenna channels (SECAM-L): K01..K10 as 1..10, UHF 21..69 as numbers.
inline constexpr TvChannel kFranceBroadcastChannels[] = {
    {1, "K01", 47750},     {2, "K02", 55750},     {3, "K03", 60500},     {4, "K04", 63750},
    {5, "K05", 176000},    {6, "K06", 184000},    {7, "K07", 192000},    {8, "K08", 200000},
    {9, "K09", 208000},    {10, "K10", 216000},   {21, nullptr, 471250}, {22, nullptr, 479250},
    {23, nullptr, 487250}, {24, nullptr, 495250}, {25, nullptr, 503250}, {26, nullptr, 511250},
    {27, nullptr, 519250}, {28, nullptr, 527250}, {29, nullptr, 535250}, {30, nullptr, 543250},
    {31, nullptr, 551250}, {32, nullptr, 559250}, {33, nullptr, 567250}, {34, nullptr, 575250},
    {35, nullptr, 583250}, {36, nullptr, 591250}, {37, nullptr, 599250}, {38, nullptr, 607250},
    {39, nullptr, 615250}, {40, nullptr, 623250}, {41, nullptr, 631250}, {42, nullptr, 639250},
    {43, nullptr, 647250}, {44, nullptr, 655250}, {45, nullptr, 663250}, {46, nullptr, 671250},
    {47, nullptr, 679250}, {48, nullptr, 687250}, {49, nullptr, 695250}, {50, nullptr, 703250},
    {51, nullptr, 711250}, {52, nullptr, 719250}, {53, nullptr, 727250}, {54, nullptr, 735250},
    {55, nullptr, 743250}, {56, nullptr, 751250}, {57, nullptr, 759250}, {58, nullptr, 767250},
    {59, nullptr, 775250}, {60, nullptr, 783250}, {61, nullptr, 791250}, {62, nullptr, 799250},
    {63, nullptr, 807250}, {64, nullptr, 815250}, {65, nullptr, 823250}, {66, nullptr, 831250},
    {67, nullptr, 839250}, {68, nullptr, 847250}, {69, nullptr, 855250},
};
// The 59 entries are 1..10 and 21..69, so 11..20 lie inside the bounds 1..69 with no entry. VHF
// labels are K with two digits, K01 for 1 up to K10 for 10. K01..K04 sit at 47750, 55750, 60500
// and 63750 kHz, with no common step, and K05..K10 step by 8 MHz on whole megahertz: 176000 + (n -
// 5) * 8000, so K10 gives 216000. UHF matches the Western antenna table, 471250 + (n - 21) * 8000.
inline constexpr TvPlan kFranceBroadcast{"france-bcast", kFranceBroadcastChannels, 1, 69};

// French cable: K01..K10 and 21..69 as on the antenna; KB..KQ and H01..H19 follow from 70 in
// carrier order (KB 70, H01 86, H19 104).
inline constexpr TvChannel kFranceCableChannels[] = {
    {1, "K01", 47750},     {2, "K02", 55750},     {3, "K03", 60500},     {4, "K04", 63750},
    {5, "K05", 176000},    {6, "K06", 184000},    {7, "K07", 192000},    {8, "K08", 200000},
    {9, "K09", 208000},    {10, "K10", 216000},   {21, nullptr, 471250}, {22, nullptr, 479250},
    {23, nullptr, 487250}, {24, nullptr, 495250}, {25, nullptr, 503250}, {26, nullptr, 511250},
    {27, nullptr, 519250}, {28, nullptr, 527250}, {29, nullptr, 535250}, {30, nullptr, 543250},
    {31, nullptr, 551250}, {32, nullptr, 559250}, {33, nullptr, 567250}, {34, nullptr, 575250},
    {35, nullptr, 583250}, {36, nullptr, 591250}, {37, nullptr, 599250}, {38, nullptr, 607250},
    {39, nullptr, 615250}, {40, nullptr, 623250}, {41, nullptr, 631250}, {42, nullptr, 639250},
    {43, nullptr, 647250}, {44, nullptr, 655250}, {45, nullptr, 663250}, {46, nullptr, 671250},
    {47, nullptr, 679250}, {48, nullptr, 687250}, {49, nullptr, 695250}, {50, nullptr, 703250},
    {51, nullptr, 711250}, {52, nullptr, 719250}, {53, nullptr, 727250}, {54, nullptr, 735250},
    {55, nullptr, 743250}, {56, nullptr, 751250}, {57, nullptr, 759250}, {58, nullptr, 767250},
    {59, nullptr, 775250}, {60, nullptr, 783250}, {61, nullptr, 791250}, {62, nullptr, 799250},
    {63, nullptr, 807250}, {64, nullptr, 815250}, {65, nullptr, 823250}, {66, nullptr, 831250},
    {67, nullptr, 839250}, {68, nullptr, 847250}, {69, nullptr, 855250}, {70, "KB", 116750},
    {71, "KC", 128750},    {72, "KD", 140750},    {73, "KE", 159750},    {74, "KF", 164750},
    {75, "KG", 176750},    {76, "KH", 188750},    {77, "KI", 200750},    {78, "KJ", 212750},
    {79, "KK", 224750},    {80, "KL", 236750},    {81, "KM", 248750},    {82, "KN", 260750},
    {83, "KO", 272750},    {84, "KP", 284750},    {85, "KQ", 296750},    {86, "H01", 303250},
    {87, "H02", 311250},   {88, "H03", 319250},   {89, "H04", 327250},   {90, "H05", 335250},
    {91, "H06", 343250},   {92, "H07", 351250},   {93, "H08", 359250},   {94, "H09", 367250},
    {95, "H10", 375250},   {96, "H11", 383250},   {97, "H12", 391250},   {98, "H13", 399250},
    {99, "H14", 407250},   {100, "H15", 415250},  {101, "H16", 423250},  {102, "H17", 431250},
    {103, "H18", 439250},  {104, "H19", 447250},
};
// The first 59 entries repeat the antenna table, so 11..20 are missing inside the bounds 1..104,
// and 70..104 add 35 labelled entries. KB..KQ take 70..85, one letter per number from B to Q, at
// 116750..296750 kHz: the steps are 12 MHz apart from KD to KE (19 MHz) and KE to KF (5 MHz), so
// from KF (74) on, channel n is 164750 + (n - 74) * 12000, giving 296750 for KQ. H01..H19 take
// 86..104 at 303250 + (n - 86) * 8000, so H19 gives 447250.
inline constexpr TvPlan kFranceCable{"france-cable", kFranceCableChannels, 1, 104};

// Italian channels (antenna and cable): A..H, H1, H2 as 1..10, UHF 21..69 as numbers.
inline constexpr TvChannel kItalyChannels[] = {
    {1, "A", 53750},       {2, "B", 62250},       {3, "C", 82250},       {4, "D", 175250},
    {5, "E", 183750},      {6, "F", 192250},      {7, "G", 201250},      {8, "H", 210250},
    {9, "H1", 217250},     {10, "H2", 224250},    {21, nullptr, 471250}, {22, nullptr, 479250},
    {23, nullptr, 487250}, {24, nullptr, 495250}, {25, nullptr, 503250}, {26, nullptr, 511250},
    {27, nullptr, 519250}, {28, nullptr, 527250}, {29, nullptr, 535250}, {30, nullptr, 543250},
    {31, nullptr, 551250}, {32, nullptr, 559250}, {33, nullptr, 567250}, {34, nullptr, 575250},
    {35, nullptr, 583250}, {36, nullptr, 591250}, {37, nullptr, 599250}, {38, nullptr, 607250},
    {39, nullptr, 615250}, {40, nullptr, 623250}, {41, nullptr, 631250}, {42, nullptr, 639250},
    {43, nullptr, 647250}, {44, nullptr, 655250}, {45, nullptr, 663250}, {46, nullptr, 671250},
    {47, nullptr, 679250}, {48, nullptr, 687250}, {49, nullptr, 695250}, {50, nullptr, 703250},
    {51, nullptr, 711250}, {52, nullptr, 719250}, {53, nullptr, 727250}, {54, nullptr, 735250},
    {55, nullptr, 743250}, {56, nullptr, 751250}, {57, nullptr, 759250}, {58, nullptr, 767250},
    {59, nullptr, 775250}, {60, nullptr, 783250}, {61, nullptr, 791250}, {62, nullptr, 799250},
    {63, nullptr, 807250}, {64, nullptr, 815250}, {65, nullptr, 823250}, {66, nullptr, 831250},
    {67, nullptr, 839250}, {68, nullptr, 847250}, {69, nullptr, 855250},
};
// The 59 entries are 1..10 and 21..69, so 11..20 lie inside the bounds 1..69 with no entry. Labels
// run A..H and then H1, H2 for 9 and 10. The VHF carriers have no single step: A to B is 8.5 MHz,
// B to C 20 MHz, then D..H climb 8.5, 8.5, 9 and 9 MHz from 175250 to 210250 kHz, and H to H1 and
// H1 to H2 are 7 MHz each, ending at 224250. UHF matches the Western antenna table, 471250 + (n -
// 21) * 8000.
inline constexpr TvPlan kItaly{"italy", kItalyChannels, 1, 69};

// New Zealand channels (antenna and cable): 1..11 and 21..69.
inline constexpr TvChannel kNewZealandChannels[] = {
    {1, nullptr, 45250},   {2, nullptr, 55250},   {3, nullptr, 62250},   {4, nullptr, 175250},
    {5, nullptr, 182250},  {6, nullptr, 189250},  {7, nullptr, 196250},  {8, nullptr, 203250},
    {9, nullptr, 210250},  {10, nullptr, 217250}, {11, nullptr, 224250}, {21, nullptr, 471250},
    {22, nullptr, 479250}, {23, nullptr, 487250}, {24, nullptr, 495250}, {25, nullptr, 503250},
    {26, nullptr, 511250}, {27, nullptr, 519250}, {28, nullptr, 527250}, {29, nullptr, 535250},
    {30, nullptr, 543250}, {31, nullptr, 551250}, {32, nullptr, 559250}, {33, nullptr, 567250},
    {34, nullptr, 575250}, {35, nullptr, 583250}, {36, nullptr, 591250}, {37, nullptr, 599250},
    {38, nullptr, 607250}, {39, nullptr, 615250}, {40, nullptr, 623250}, {41, nullptr, 631250},
    {42, nullptr, 639250}, {43, nullptr, 647250}, {44, nullptr, 655250}, {45, nullptr, 663250},
    {46, nullptr, 671250}, {47, nullptr, 679250}, {48, nullptr, 687250}, {49, nullptr, 695250},
    {50, nullptr, 703250}, {51, nullptr, 711250}, {52, nullptr, 719250}, {53, nullptr, 727250},
    {54, nullptr, 735250}, {55, nullptr, 743250}, {56, nullptr, 751250}, {57, nullptr, 759250},
    {58, nullptr, 767250}, {59, nullptr, 775250}, {60, nullptr, 783250}, {61, nullptr, 791250},
    {62, nullptr, 799250}, {63, nullptr, 807250}, {64, nullptr, 815250}, {65, nullptr, 823250},
    {66, nullptr, 831250}, {67, nullptr, 839250}, {68, nullptr, 847250}, {69, nullptr, 855250},
};
// The 60 entries are 1..11 and 21..69, so 12..20 lie inside the bounds 1..69 with no entry, and no
// entry has a label. 1 sits at 45250 kHz and 2, 3 at 55250 and 62250, the carriers of Western E3
// and E4; 4..11 step by 7 MHz from 175250, channel n being 175250 + (n - 4) * 7000, so 11 gives
// 224250, the carriers of Western E5..E12. UHF matches the Western antenna table, 471250 + (n -
// 21) * 8000.
inline constexpr TvPlan kNewZealand{"newzealand", kNewZealandChannels, 1, 69};

// Australian antenna channels on today's allocation: VHF 1..12 with the 7 MHz raster's 9A and 12,
// UHF 28..69 with 36..38 at 583.25, 590.25 and 597.25 MHz (an older list has 36 at 591.25 and no
// 37, 38). Channel 0 is 13, 5A 14, 9A 15, as nothing else uses those numbers.
inline constexpr TvChannel kAustraliaChannels[] = {
    {1, nullptr, 57250},   {2, nullptr, 64250},   {3, nullptr, 86250},   {4, nullptr, 95250},
    {5, nullptr, 102250},  {6, nullptr, 175250},  {7, nullptr, 182250},  {8, nullptr, 189250},
    {9, nullptr, 196250},  {10, nullptr, 209250}, {11, nullptr, 216250}, {12, nullptr, 223250},
    {13, "0", 46250},      {14, "5A", 138250},    {15, "9A", 203250},    {28, nullptr, 527250},
    {29, nullptr, 534250}, {30, nullptr, 541250}, {31, nullptr, 548250}, {32, nullptr, 555250},
    {33, nullptr, 562250}, {34, nullptr, 569250}, {35, nullptr, 576250}, {36, nullptr, 583250},
    {37, nullptr, 590250}, {38, nullptr, 597250}, {39, nullptr, 604250}, {40, nullptr, 611250},
    {41, nullptr, 618250}, {42, nullptr, 625250}, {43, nullptr, 632250}, {44, nullptr, 639250},
    {45, nullptr, 646250}, {46, nullptr, 653250}, {47, nullptr, 660250}, {48, nullptr, 667250},
    {49, nullptr, 674250}, {50, nullptr, 681250}, {51, nullptr, 688250}, {52, nullptr, 695250},
    {53, nullptr, 702250}, {54, nullptr, 709250}, {55, nullptr, 716250}, {56, nullptr, 723250},
    {57, nullptr, 730250}, {58, nullptr, 737250}, {59, nullptr, 744250}, {60, nullptr, 751250},
    {61, nullptr, 758250}, {62, nullptr, 765250}, {63, nullptr, 772250}, {64, nullptr, 779250},
    {65, nullptr, 786250}, {66, nullptr, 793250}, {67, nullptr, 800250}, {68, nullptr, 807250},
    {69, nullptr, 814250},
};
// The 57 entries are 1..15 and 28..69, so 16..27 lie inside the bounds 1..69 with no entry. The
// three labelled entries break carrier order: 13 (label "0") at 46250 kHz is below 1 at 57250, 14
// ("5A") at 138250 falls between 5 (102250) and 6 (175250), and 15 ("9A") at 203250 between 9
// (196250) and 10 (209250). UHF steps by 7 MHz from 527250: channel n is 527250 + (n - 28) * 7000,
// so 36 gives 583250 and 69 gives 527250 + 41 * 7000 = 814250.
inline constexpr TvPlan kAustralia{"australia", kAustraliaChannels, 1, 69};

// Australian cable channels 1..55.
inline constexpr TvChannel kAustraliaCableChannels[] = {
    {1, nullptr, 138250},  {2, nullptr, 147250},  {3, nullptr, 154250},  {4, nullptr, 161250},
    {5, nullptr, 168250},  {6, nullptr, 175250},  {7, nullptr, 182250},  {8, nullptr, 189250},
    {9, nullptr, 196250},  {10, nullptr, 209250}, {11, nullptr, 216250}, {12, nullptr, 224250},
    {13, nullptr, 231250}, {14, nullptr, 238250}, {15, nullptr, 245250}, {16, nullptr, 252250},
    {17, nullptr, 259250}, {18, nullptr, 266250}, {19, nullptr, 273250}, {20, nullptr, 280250},
    {21, nullptr, 287250}, {22, nullptr, 294250}, {23, nullptr, 303250}, {24, nullptr, 310250},
    {25, nullptr, 317250}, {26, nullptr, 324250}, {27, nullptr, 338250}, {28, nullptr, 345250},
    {29, nullptr, 352250}, {30, nullptr, 359250}, {31, nullptr, 366250}, {32, nullptr, 373250},
    {33, nullptr, 380250}, {34, nullptr, 387250}, {35, nullptr, 394250}, {36, nullptr, 401250},
    {37, nullptr, 408250}, {38, nullptr, 415250}, {39, nullptr, 422250}, {40, nullptr, 429250},
    {41, nullptr, 436250}, {42, nullptr, 443250}, {43, nullptr, 450250}, {44, nullptr, 457250},
    {45, nullptr, 464250}, {46, nullptr, 471250}, {47, nullptr, 478250}, {48, nullptr, 485250},
    {49, nullptr, 492250}, {50, nullptr, 499250}, {51, nullptr, 506250}, {52, nullptr, 513250},
    {53, nullptr, 520250}, {54, nullptr, 527250}, {55, nullptr, 534250},
};
inline constexpr TvPlan kAustraliaCable{"australia-optus", kAustraliaCableChannels, 1, 55};

// British and Irish antenna channels (PAL-I): UHF 21..69.
inline constexpr TvChannel kUkBroadcastChannels[] = {
    {21, nullptr, 471250}, {22, nullptr, 479250}, {23, nullptr, 487250}, {24, nullptr, 495250},
    {25, nullptr, 503250}, {26, nullptr, 511250}, {27, nullptr, 519250}, {28, nullptr, 527250},
    {29, nullptr, 535250}, {30, nullptr, 543250}, {31, nullptr, 551250}, {32, nullptr, 559250},
    {33, nullptr, 567250}, {34, nullptr, 575250}, {35, nullptr, 583250}, {36, nullptr, 591250},
    {37, nullptr, 599250}, {38, nullptr, 607250}, {39, nullptr, 615250}, {40, nullptr, 623250},
    {41, nullptr, 631250}, {42, nullptr, 639250}, {43, nullptr, 647250}, {44, nullptr, 655250},
    {45, nullptr, 663250}, {46, nullptr, 671250}, {47, nullptr, 679250}, {48, nullptr, 687250},
    {49, nullptr, 695250}, {50, nullptr, 703250}, {51, nullptr, 711250}, {52, nullptr, 719250},
    {53, nullptr, 727250}, {54, nullptr, 735250}, {55, nullptr, 743250}, {56, nullptr, 751250},
    {57, nullptr, 759250}, {58, nullptr, 767250}, {59, nullptr, 775250}, {60, nullptr, 783250},
    {61, nullptr, 791250}, {62, nullptr, 799250}, {63, nullptr, 807250}, {64, nullptr, 815250},
    {65, nullptr, 823250}, {66, nullptr, 831250}, {67, nullptr, 839250}, {68, nullptr, 847250},
    {69, nullptr, 855250},
};
// Only UHF is present, 49 entries with no gap, so the lower bound is 21 and 1..20 have no entry.
// No entry has a label. The carriers are those of the Western antenna table's UHF run: channel n
// is 471250 + (n - 21) * 8000 kHz, so 21 gives 471250 and 69 gives 471250 + 48 * 8000 = 855250.
inline constexpr TvPlan kUkBroadcast{"uk-uhf", kUkBroadcastChannels, 21, 69};

// Irish cable (also the British choice on cable): UHF 21..69 as numbers, A0..A36 from 70 in carrier
// order (A0 70, A36 106).
inline constexpr TvChannel kIrelandCableChannels[] = {
    {21, nullptr, 471250}, {22, nullptr, 479250}, {23, nullptr, 487250}, {24, nullptr, 495250},
    {25, nullptr, 503250}, {26, nullptr, 511250}, {27, nullptr, 519250}, {28, nullptr, 527250},
    {29, nullptr, 535250}, {30, nullptr, 543250}, {31, nullptr, 551250}, {32, nullptr, 559250},
    {33, nullptr, 567250}, {34, nullptr, 575250}, {35, nullptr, 583250}, {36, nullptr, 591250},
    {37, nullptr, 599250}, {38, nullptr, 607250}, {39, nullptr, 615250}, {40, nullptr, 623250},
    {41, nullptr, 631250}, {42, nullptr, 639250}, {43, nullptr, 647250}, {44, nullptr, 655250},
    {45, nullptr, 663250}, {46, nullptr, 671250}, {47, nullptr, 679250}, {48, nullptr, 687250},
    {49, nullptr, 695250}, {50, nullptr, 703250}, {51, nullptr, 711250}, {52, nullptr, 719250},
    {53, nullptr, 727250}, {54, nullptr, 735250}, {55, nullptr, 743250}, {56, nullptr, 751250},
    {57, nullptr, 759250}, {58, nullptr, 767250}, {59, nullptr, 775250}, {60, nullptr, 783250},
    {61, nullptr, 791250}, {62, nullptr, 799250}, {63, nullptr, 807250}, {64, nullptr, 815250},
    {65, nullptr, 823250}, {66, nullptr, 831250}, {67, nullptr, 839250}, {68, nullptr, 847250},
    {69, nullptr, 855250}, {70, "A0", 45750},     {71, "A1", 48000},     {72, "A2", 53750},
    {73, "A3", 56000},     {74, "A4", 61750},     {75, "A5", 64000},     {76, "A6", 175250},
    {77, "A7", 176000},    {78, "A8", 183250},    {79, "A9", 184000},    {80, "A10", 191250},
    {81, "A11", 192000},   {82, "A12", 199250},   {83, "A13", 200000},   {84, "A14", 207250},
    {85, "A15", 208000},   {86, "A16", 215250},   {87, "A17", 216000},   {88, "A18", 224000},
    {89, "A19", 232000},   {90, "A20", 248000},   {91, "A21", 256000},   {92, "A22", 264000},
    {93, "A23", 272000},   {94, "A24", 280000},   {95, "A25", 288000},   {96, "A26", 296000},
    {97, "A27", 304000},   {98, "A28", 312000},   {99, "A29", 320000},   {100, "A30", 344000},
    {101, "A31", 352000},  {102, "A32", 408000},  {103, "A33", 416000},  {104, "A34", 448000},
    {105, "A35", 480000},  {106, "A36", 520000},
};
inline constexpr TvPlan kIrelandCable{"ireland", kIrelandCableChannels, 21, 106};

// South African channels (antenna and cable): VHF 4..13 (4 at 175.25 MHz, as the national
// allocation numbers Band III), UHF 21..69.
inline constexpr TvChannel kSouthAfricaChannels[] = {
    {4, nullptr, 175250},  {5, nullptr, 183250},  {6, nullptr, 191250},  {7, nullptr, 199250},
    {8, nullptr, 207250},  {9, nullptr, 215250},  {10, nullptr, 223250}, {11, nullptr, 231250},
    {12, nullptr, 239250}, {13, nullptr, 247250}, {21, nullptr, 471250}, {22, nullptr, 479250},
    {23, nullptr, 487250}, {24, nullptr, 495250}, {25, nullptr, 503250}, {26, nullptr, 511250},
    {27, nullptr, 519250}, {28, nullptr, 527250}, {29, nullptr, 535250}, {30, nullptr, 543250},
    {31, nullptr, 551250}, {32, nullptr, 559250}, {33, nullptr, 567250}, {34, nullptr, 575250},
    {35, nullptr, 583250}, {36, nullptr, 591250}, {37, nullptr, 599250}, {38, nullptr, 607250},
    {39, nullptr, 615250}, {40, nullptr, 623250}, {41, nullptr, 631250}, {42, nullptr, 639250},
    {43, nullptr, 647250}, {44, nullptr, 655250}, {45, nullptr, 663250}, {46, nullptr, 671250},
    {47, nullptr, 679250}, {48, nullptr, 687250}, {49, nullptr, 695250}, {50, nullptr, 703250},
    {51, nullptr, 711250}, {52, nullptr, 719250}, {53, nullptr, 727250}, {54, nullptr, 735250},
    {55, nullptr, 743250}, {56, nullptr, 751250}, {57, nullptr, 759250}, {58, nullptr, 767250},
    {59, nullptr, 775250}, {60, nullptr, 783250}, {61, nullptr, 791250}, {62, nullptr, 799250},
    {63, nullptr, 807250}, {64, nullptr, 815250}, {65, nullptr, 823250}, {66, nullptr, 831250},
    {67, nullptr, 839250}, {68, nullptr, 847250}, {69, nullptr, 855250},
};
// The 59 entries are 4..13 and 21..69, so the lower bound is 4, 1..3 do not exist and 14..20 lie
// inside the bounds with no entry. VHF steps by 8 MHz from 175250: channel n is 175250 + (n - 4) *
// 8000 kHz, so 13 gives 175250 + 9 * 8000 = 247250; 4..10 have the carriers of Eastern R6..R12.
// UHF matches the Western antenna table, 471250 + (n - 21) * 8000.
inline constexpr TvPlan kSouthAfrica{"southafrica", kSouthAfricaChannels, 4, 69};

// Chinese antenna channels by their broadcast numbers DS-1..DS-56: DS-1..DS-5 in Band I,
// DS-6..DS-12 in Band III, DS-13..DS-24 and, past the gap, DS-25..DS-56 in UHF. The carriers are
// the cable list's (channels 1..5, 13..19, 51..62 and 63..94 there).
inline constexpr TvChannel kChinaBroadcastChannels[] = {
    {1, nullptr, 49750},   {2, nullptr, 57750},   {3, nullptr, 65750},   {4, nullptr, 77250},
    {5, nullptr, 85250},   {6, nullptr, 168250},  {7, nullptr, 176250},  {8, nullptr, 184250},
    {9, nullptr, 192250},  {10, nullptr, 200250}, {11, nullptr, 208250}, {12, nullptr, 216250},
    {13, nullptr, 471250}, {14, nullptr, 479250}, {15, nullptr, 487250}, {16, nullptr, 495250},
    {17, nullptr, 503250}, {18, nullptr, 511250}, {19, nullptr, 519250}, {20, nullptr, 527250},
    {21, nullptr, 535250}, {22, nullptr, 543250}, {23, nullptr, 551250}, {24, nullptr, 559250},
    {25, nullptr, 607250}, {26, nullptr, 615250}, {27, nullptr, 623250}, {28, nullptr, 631250},
    {29, nullptr, 639250}, {30, nullptr, 647250}, {31, nullptr, 655250}, {32, nullptr, 663250},
    {33, nullptr, 671250}, {34, nullptr, 679250}, {35, nullptr, 687250}, {36, nullptr, 695250},
    {37, nullptr, 703250}, {38, nullptr, 711250}, {39, nullptr, 719250}, {40, nullptr, 727250},
    {41, nullptr, 735250}, {42, nullptr, 743250}, {43, nullptr, 751250}, {44, nullptr, 759250},
    {45, nullptr, 767250}, {46, nullptr, 775250}, {47, nullptr, 783250}, {48, nullptr, 791250},
    {49, nullptr, 799250}, {50, nullptr, 807250}, {51, nullptr, 815250}, {52, nullptr, 823250},
    {53, nullptr, 831250}, {54, nullptr, 839250}, {55, nullptr, 847250}, {56, nullptr, 855250},
};
// All 56 numbers are present. 1..3 step by 8 MHz from 49750 kHz, 4 and 5 sit at 77250 and 85250,
// and 6..12 step by 8 MHz from 168250 (12 gives 216250). UHF steps by 8 MHz in two runs, 471250 +
// (n - 13) * 8000 for 13..24 (24 gives 559250) and 607250 + (n - 25) * 8000 for 25..56 (56 gives
// 855250), a 48 MHz jump between them. Against the cable table, DS-n for 6..12 is cable n + 7 and
// for 13..56 is cable n + 38, e.g. DS-25 is cable 63.
inline constexpr TvPlan kChinaBroadcast{"china-bcast", kChinaBroadcastChannels, 1, 56};

// Chinese cable channels 1..94, as the cable list numbers them.
inline constexpr TvChannel kChinaCableChannels[] = {
    {1, nullptr, 49750},   {2, nullptr, 57750},   {3, nullptr, 65750},   {4, nullptr, 77250},
    {5, nullptr, 85250},   {6, nullptr, 112250},  {7, nullptr, 120250},  {8, nullptr, 128250},
    {9, nullptr, 136250},  {10, nullptr, 144250}, {11, nullptr, 152250}, {12, nullptr, 160250},
    {13, nullptr, 168250}, {14, nullptr, 176250}, {15, nullptr, 184250}, {16, nullptr, 192250},
    {17, nullptr, 200250}, {18, nullptr, 208250}, {19, nullptr, 216250}, {20, nullptr, 224250},
    {21, nullptr, 232250}, {22, nullptr, 240250}, {23, nullptr, 248250}, {24, nullptr, 256250},
    {25, nullptr, 264250}, {26, nullptr, 272250}, {27, nullptr, 280250}, {28, nullptr, 288250},
    {29, nullptr, 296250}, {30, nullptr, 304250}, {31, nullptr, 312250}, {32, nullptr, 320250},
    {33, nullptr, 328250}, {34, nullptr, 336250}, {35, nullptr, 344250}, {36, nullptr, 352250},
    {37, nullptr, 360250}, {38, nullptr, 368250}, {39, nullptr, 376250}, {40, nullptr, 384250},
    {41, nullptr, 392250}, {42, nullptr, 400250}, {43, nullptr, 408250}, {44, nullptr, 416250},
    {45, nullptr, 424250}, {46, nullptr, 432250}, {47, nullptr, 440250}, {48, nullptr, 448250},
    {49, nullptr, 456250}, {50, nullptr, 463250}, {51, nullptr, 471250}, {52, nullptr, 479250},
    {53, nullptr, 487250}, {54, nullptr, 495250}, {55, nullptr, 503250}, {56, nullptr, 511250},
    {57, nullptr, 519250}, {58, nullptr, 527250}, {59, nullptr, 535250}, {60, nullptr, 543250},
    {61, nullptr, 551250}, {62, nullptr, 559250}, {63, nullptr, 607250}, {64, nullptr, 615250},
    {65, nullptr, 623250}, {66, nullptr, 631250}, {67, nullptr, 639250}, {68, nullptr, 647250},
    {69, nullptr, 655250}, {70, nullptr, 663250}, {71, nullptr, 671250}, {72, nullptr, 679250},
    {73, nullptr, 687250}, {74, nullptr, 695250}, {75, nullptr, 703250}, {76, nullptr, 711250},
    {77, nullptr, 719250}, {78, nullptr, 727250}, {79, nullptr, 735250}, {80, nullptr, 743250},
    {81, nullptr, 751250}, {82, nullptr, 759250}, {83, nullptr, 767250}, {84, nullptr, 775250},
    {85, nullptr, 783250}, {86, nullptr, 791250}, {87, nullptr, 799250}, {88, nullptr, 807250},
    {89, nullptr, 815250}, {90, nullptr, 823250}, {91, nullptr, 831250}, {92, nullptr, 839250},
    {93, nullptr, 847250}, {94, nullptr, 855250},
};
inline constexpr TvPlan kChinaCable{"china-cable", kChinaCableChannels, 1, 94};

// Argentinian cable channels 001..093 as 1..93.
inline constexpr TvChannel kArgentinaCableChannels[] = {
    {1, nullptr, 56250},   {2, nullptr, 62250},   {3, nullptr, 68250},   {4, nullptr, 78250},
    {5, nullptr, 84250},   {6, nullptr, 176250},  {7, nullptr, 182250},  {8, nullptr, 188250},
    {9, nullptr, 194250},  {10, nullptr, 200250}, {11, nullptr, 206250}, {12, nullptr, 212250},
    {13, nullptr, 122250}, {14, nullptr, 128250}, {15, nullptr, 134250}, {16, nullptr, 140250},
    {17, nullptr, 146250}, {18, nullptr, 152250}, {19, nullptr, 158250}, {20, nullptr, 164250},
    {21, nullptr, 170250}, {22, nullptr, 218250}, {23, nullptr, 224250}, {24, nullptr, 230250},
    {25, nullptr, 236250}, {26, nullptr, 242250}, {27, nullptr, 248250}, {28, nullptr, 254250},
    {29, nullptr, 260250}, {30, nullptr, 266250}, {31, nullptr, 272250}, {32, nullptr, 278250},
    {33, nullptr, 284250}, {34, nullptr, 290250}, {35, nullptr, 296250}, {36, nullptr, 302250},
    {37, nullptr, 308250}, {38, nullptr, 314250}, {39, nullptr, 320250}, {40, nullptr, 326250},
    {41, nullptr, 332250}, {42, nullptr, 338250}, {43, nullptr, 344250}, {44, nullptr, 350250},
    {45, nullptr, 356250}, {46, nullptr, 362250}, {47, nullptr, 368250}, {48, nullptr, 374250},
    {49, nullptr, 380250}, {50, nullptr, 386250}, {51, nullptr, 392250}, {52, nullptr, 398250},
    {53, nullptr, 404250}, {54, nullptr, 410250}, {55, nullptr, 416250}, {56, nullptr, 422250},
    {57, nullptr, 428250}, {58, nullptr, 434250}, {59, nullptr, 440250}, {60, nullptr, 446250},
    {61, nullptr, 452250}, {62, nullptr, 458250}, {63, nullptr, 464250}, {64, nullptr, 470250},
    {65, nullptr, 476250}, {66, nullptr, 482250}, {67, nullptr, 488250}, {68, nullptr, 494250},
    {69, nullptr, 500250}, {70, nullptr, 506250}, {71, nullptr, 512250}, {72, nullptr, 518250},
    {73, nullptr, 524250}, {74, nullptr, 530250}, {75, nullptr, 536250}, {76, nullptr, 542250},
    {77, nullptr, 548250}, {78, nullptr, 554250}, {79, nullptr, 560250}, {80, nullptr, 566250},
    {81, nullptr, 572250}, {82, nullptr, 578250}, {83, nullptr, 584250}, {84, nullptr, 590250},
    {85, nullptr, 596250}, {86, nullptr, 602250}, {87, nullptr, 608250}, {88, nullptr, 614250},
    {89, nullptr, 620250}, {90, nullptr, 626250}, {91, nullptr, 632250}, {92, nullptr, 638250},
    {93, nullptr, 644250},
};
inline constexpr TvPlan kArgentinaCable{"argentina", kArgentinaCableChannels, 1, 93};

} // namespace tvplans
