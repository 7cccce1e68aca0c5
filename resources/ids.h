// Named resource ids, for the windows that draw them (resources/README.md
// says what each one shows). String ids stay numbers: the windows quote them
// by number beside their texts.
#pragma once

namespace res::ids {

// Pictures (res::Picture).
inline constexpr unsigned kWizardStart = 129, kWizardMsn = 130, kWizardTerminal = 131, kWizardFinish = 132;
inline constexpr unsigned kWelcome = 134;         // 602 x 424
inline constexpr unsigned kInfoBackground = 144;  // 190 x 508
inline constexpr unsigned kPort1 = 155;           // 155-158: ports 1-4, 120 x 60
inline constexpr unsigned kOverview = 159;        // 330 x 320
inline constexpr unsigned kBarBackground = 160;   // 432 x 25
inline constexpr unsigned kBarringHeader = 161;   // 384 x 72
inline constexpr unsigned kHint = 166;            // 187 x 115
inline constexpr unsigned kMainBackground = 189;  // 170 x 508
inline constexpr unsigned kIsdnPage = 212;        // 120 x 60
inline constexpr unsigned kBanner = 235;          // 792 x 44
inline constexpr unsigned kMenuBackground = 236;  // 170 x 508

// State icons (res::Bitmap), 8 x 8, drawn through kArrowMask or kChevronMask.
inline constexpr unsigned kArrowNormal = 135, kArrowMask = 136, kArrowHover = 137, kArrowSelected = 138,
                          kArrowDisabled = 142;
inline constexpr unsigned kArrowSelectedPlain = 139, kArrowHoverPlain = 140, kArrowNormalPlain = 141,
                          kArrowDisabledPlain = 143;
inline constexpr unsigned kChevronDisabled = 149, kChevronMask = 150, kChevronNormal = 151,
                          kChevronHover = 152, kChevronWhite = 153;
inline constexpr unsigned kChevronWhitePlain = 145, kChevronNormalPlain = 146, kChevronHoverPlain = 147;

// Image-list strips and page bitmaps.
inline constexpr unsigned kChecksStrip = 148;  // 13 x 13 images, key RGB(128, 0, 128)
inline constexpr unsigned kSortStrip = 234;    // 7 x 9 images, key RGB(255, 0, 255)
inline constexpr unsigned kRowArrow = 162, kRowArrowMask = 230;
inline constexpr unsigned kBarringTicks = 163;  // image 0: 16 x 24, image 1: 41 x 24

// Info panel.
inline constexpr unsigned kHintTitle = 164, kHintTitleMask = 165;        // 57 x 10
inline constexpr unsigned kInfoGraphic1 = 187, kInfoGraphic1Mask = 188;  // 21 x 58, ISDN cable
inline constexpr unsigned kInfoGraphic2 = 190, kInfoGraphic2Mask = 186;  // 20 x 91, USB cable
inline constexpr unsigned kInfoGraphic3 = 216, kInfoGraphic3Mask = 217;  // 30 x 74, wall socket

// Icon column: 174, 176, ..., 184, each followed by its mask; 20 x 20.
inline constexpr unsigned kIconColumnFirst = 174;

// Program icon (res::Icon).
inline constexpr unsigned kProgramIcon = 128;

}  // namespace res::ids
