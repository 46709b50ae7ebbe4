// The game's texts. Story lines are written to fit one 80-column row each.
#include "texts.h"

// Printed by run_game as statements 35 to 38 before the first key wait.
const std::string_view kOpeningLines[4] = {
    "Friday night in Gullmarsh, and once again there is nothing going on.",
    "The carnival rolled into town last week, so you wander over to it and",
    "end up in a short line for the fun house, a paper cup of beer in hand.",
    "The beer is cold.",
};

// Location 1, entry 244: its three lines end 245 to 247, so the return is 248, the statement
// drink_beer ends after printing them.
const std::string_view kLocationLines1[3] = {
    "You reach the entrance of Cackle Castle, the carnival's fun house.",
    "It's a cheap thing of plywood and spray paint, a giant grinning clown",
    "face whose wide-open mouth is the door, its teeth chipped, nose peeling.",
};

// Each array's size fixes its statement run: location_text ends entry + 1 + count, so these four
// lines after entry 250 return at 255.
const std::string_view kLocationLines2[4] = {
    "The line inches forward through the clown's mouth, and you follow it on",
    "into a big fun-house hallway, lit by flickering purple and red bulbs.",
    "Somewhere ahead people are screaming and laughing at the same time, and",
    "the old wooden floorboards creak under your feet.",
};

const std::string_view kLocationLines3[3] = {
    "The air smells of fried dough and corn dogs. Warped mirrors cover the",
    "walls between portraits of grinning clowns; a tinny circus tune blares",
    "over a laugh track that never ever stops.",
};

const std::string_view kLocationLines4[3] = {
    "You enter a small crypt. Cardboard tombstones lean in all directions",
    "with silly names on them, and ahead of you a wall of fog spills out",
    "from a hidden machine.",
};

const std::string_view kLocationLines5[3] = {
    "A young woman, riding piggyback on her boyfriend, rushes past, laughing",
    "so hard she can hardly breathe. A clown swinging a rubber chicken chases",
    "them both, and honks his horn as he goes by.",
};

// Six lines after entry 275 end 276 to 281 and return at 282; the next location's entry is 284.
const std::string_view kLocationLines6[6] = {
    "You feel your way through the fog past the fake graveyard. Rubber",
    "hands reach up out of the dirt; somewhere a loudspeaker hisses.",
    "A voice crackles over the intercom: 'Welcome, my dear guest, to",
    "Cackle Castle! We hope you enjoy your stay... for ever and ever!'",
    "The message ends in a long, sinister laugh that echoes around",
    "you until it fades out.",
};

const std::string_view kLocationLines7[3] = {
    "The crowd slows down before two big barn doors, painted white with red",
    "and blue polka dots. Nobody seems to know how they open, and someone",
    "near the back starts to complain.",
};

const std::string_view kLocationLines8[6] = {
    "Past the barn doors the room is packed with noisy visitors. Two clowns",
    "stand on crates, throwing cream pies at anyone who gets too close, so",
    "the floor is slick with whipped cream. Everyone around you shrieks and",
    "ducks. Another clown, taller than the others and with a painted frown,",
    "blocks the way ahead and just stares at you without moving a muscle. His",
    "eyes follow you wherever you go, as though he expects a word.",
};

// Two lines after entry 299 end 300 and 301 and return at 302.
const std::string_view kLocationLines9[2] = {
    "The group of visitors is dwindling. Some of them have found a side door",
    "and slipped out; the rest trudge on with cream pie on their shirts.",
};

const std::string_view kLocationLines10[3] = {
    "Light spills in from somewhere ahead: the exit must be close now. In",
    "the corner, an old man sits on a wooden crate, hands on both knees,",
    "watching you.",
};

// Location 11: two lines at 311 and 312, then the two beer checks take 313 and 314, so the return
// is 315.
const std::string_view kLocationLines11[2] = {
    "The old man on the crate is ignored by everyone else who walks by, but",
    "he looks up and stares at you with his pale, watery and unblinking eyes.",
};

// Shown while has_beer is 0, that is after DRINK BEER.
const std::string_view kOldManBeerGone =
    "It is a pity your beer is gone. He looks as if he could use one.";
// Shown while has_beer is 1; the two tests are separate, so a value other than 0 or 1 would show
// neither.
const std::string_view kOldManBeerOffered =
    "You hand him the cup of beer, but he does not take it from you.";

const std::string_view kLocationLines12[4] = {
    "The exit is near now. You can hear the crowd outside and smell popcorn.",
    "Ten minutes of your Friday night, wasted on a lame ride - and for what? A",
    "few cream pies, a little fog and a taped laugh. Still, the night is far from",
    "over, right?",
};

const std::string_view kLocationLines13[2] = {
    "The carnival music grows louder with each step, and the clown laughter behind",
    "you fades away. Only a few more steps and you'll be out of here.",
};

// Location 14, the only place TAKE PIN applies; four lines at 330 to 333.
const std::string_view kLocationLines14[4] = {
    "In front of the exit stands a tall, pale man dressed as a sad clown. His",
    "orange wig is soaked with sweat, and his painted tear has run down his cheek.",
    "He holds up a small tin pin between two fingers, gazes at you without hope,",
    "and sighs.",
};

// Response of row 159 at location 5, one line at 161.
const std::string_view kTalkClownSilent = "The clown says not a word.";
const std::string_view kTalkClownPolite =
    "The clown asks: 'How are you, sir? What a night for fun!'";

// Five lines at 173 to 177 for row 171 at location 14; the fresh-key wait takes 178 and 179, the
// row's last_stmt.
const std::string_view kTalkSadClown[5] = {
    "The sad clown speaks at last, in a tired voice that is almost lifeless:",
    "'Congratulations, sir... You are the ten-thousandth visitor of Cackle Castle.",
    "This little pin is for you. Wear it with pride, if you can find any here.",
    "And if you want my advice, go and get a cold beer in the tent by the gate.'",
    "He sighs and offers you the tin pin.",
};

const std::string_view kTalkOldMan = "The old man nods calmly and sits on in silence.";

// Printed at 209, after has_beer has already dropped to 0.
const std::string_view kDrinkBeer =
    "You down the cold beer in three gulps. Hm, not bad, not bad at all.";
// Follows a fresh key at 212; the entrance lines come right after it.
const std::string_view kDrunkWanderOff = "You drank a bit too much and now wander off.";
const std::string_view kExamineBeer =
    "A standard draft beer of a brand that everyone forgot long ago.";

const std::string_view kGiveBeer[2] = {
    "You offer the old man the beer, but he doesn't take it. He nods",
    "slowly, then closes his eyes and goes to sleep.",
};

// Printed at 237 just before good_ending takes over.
const std::string_view kTakePin = "You add the pin to your tiny collection.";

// Four lines at 340 to 343 of good_ending.
const std::string_view kGoodEndingLines[4] = {
    "You push through the exit door and step out onto the midway at last. You",
    "breathe deeply: the cool night air smells of popcorn and cheap grease.",
    "What a strange little carnival in what a strange little town, you think.",
    "At least you got a pin out of it this time.",
};

// Printed by time_out_ending.
const std::string_view kTimeOutLines[2] = {
    "You took far too long in the fun house. By the time you find the exit,",
    "the whole park has closed for the night. You did not even get a beer.",
};

const std::string_view kTitleLine =
    "                        Gullmarsh                                         ";
const std::string_view kSeriesLine =
    "                             Pellavine II                                 ";
const std::string_view kWrittenByLine =
    "                                 Written by                               ";
// This line and the next are not padded on the right; only their leading spaces are fixed.
const std::string_view kAuthorLine = "                                 Orlandek";
const std::string_view kNoticeLine =
    "                             (C) 1998 Orlandek. Freeware, please share.";

// The bars are 36 and 39 characters around the 3-character centre; texts.h adds them with two
// single characters to the full 80-column middle row, so a longer bar would push the row past 80
// columns.
const std::string_view kCompassLeftBar = "*---------------------------------* ";
const std::string_view kCompassCentre = " + ";
const std::string_view kCompassRightBar = " *------------------------------------*";
const std::string_view kHelpHint = "If you are stuck just type HELP.";

// Twelve entries print as 101 to 112 in help_screen, the empty ones as blank rows; PRESS ANY KEY
// then takes 113.
const std::string_view kHelpLines[12] = {
    "HERE ARE SOME BASIC COMMANDS THAT CAN BE USED IN THE GAME...",
    "",
    "NORTH, EAST ,SOUTH, AND WEST - MOVE TO AN AVAILABLE LOCATION",
    "EXAMINE (OBJECT)             - EXAMINE AN OBJECT",
    "USE (OBJECT)                 - USE AN OBJECT",
    "TAKE (OBJECT)                - TAKE OR MOVE AN OBJECT",
    "INVENTORY                    - VIEW YOUR INVENTORY",
    "DRINK                        - DRINK BEER",
    "UNLOCK                       - UNLOCK DOOR",
    "HELP                         - VIEW THIS SCREEN",
    "END                          - END GAME",
    "",
};
// Inventory screen title, statement 119.
const std::string_view kInventoryTitle = "INVENTORY...";
// Shared by the help screen (113) and the inventory screen (124).
const std::string_view kPressAnyKey = "PRESS ANY KEY...";

// Printed with print_stay at 93 before the timed command is read.
const std::string_view kPrompt = "> ";
const std::string_view kCountdownPicture = " ###:##.###";
