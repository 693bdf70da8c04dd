// The catalogue's texts, in slot order per size class: every entry's normal, endangered and extinct text, and the
// seen, caught and hidden texts of the entries that have their own. They are a fisher-cat's field notes, one or two
// sentences each, short enough for the catalogue card (330 pixels wide, five lines of the description font).
#include "catalog/CatalogData.h"

#include <iterator>

namespace game::catalog
{
namespace
{

// Row k describes slot k of kSmall, and nothing but the order links the two. A row inserted in the
// middle would hand every later species its neighbour's text, so a new species goes at the end of
// both tables. Long texts are split into adjacent literals, which the language joins into one
// string. Mind the commas: without the one after a normal text, it would fuse with the endangered
// text, the extinct text would move up to second place and the third field would be null, still
// with 63 rows. Some texts are replaced in play: Step changes the Bulbfish's endangered text and
// the Orwellian's caught text.
constexpr EntryTexts kSmallTexts[] = {
    {"A shy little fish that idles in groups near its home and scatters whenever something bigger swims by.",
     "Cuddlefish groups are thinning out, and the shallows feel emptier.",
     "Not one Cuddlefish is left to scatter at your shadow."},
    {"Swoops round its lap of the shallows in three quick bursts, and darts at a lure faster than you would think.",
     "Swoopers are getting hard to find along their laps.", "The Swoopers have swooped their last."},
    {"Rides in a ring of twelve around its Queenfish. Catch the queen and her escort may follow you instead.",
     "Fewer Kingfish guard each Queenfish now.", "No Kingfish remain to guard their queens."},
    {"A plump fish of the upper water that keeps to the first half of its route. Once it starts pulling, it rarely "
     "lets up.",
     "Roundfins are growing scarce near the surface.", "The last Roundfin has rolled away for good."},
    {"Drifts in loose swarms and flees from bigger fish. While it is hooked and unhurt, no predator can bite it off "
     "your line.",
     "Gallina swarms are small and scattered now.", "No Gallina swarm drifts these waters anymore."},
    {"A bright, pricey swarm fish with a short reach: dangle the lure right under its nose. It hardly pulls once "
     "hooked.",
     "Tangfins are rare now, and prized all the more.", "The Tangfin swarms have vanished."},
    {"Carries its own little light. Land one undamaged to unlock a special lure, or carry one and set it down as a "
     "lamp.",
     "The lights of the Bulbfish are fewer every night.", "The water where the Bulbfish glowed is dark now."},
    {"A valuable red fish that leads a school of ten Skitters. While its school swims free, a Skitter gives its "
     "life in its place.",
     "Red Skitters are rare; few schools still have a leader.", "No Red Skitter leads a school anymore."},
    {"A small schooling fish that follows its leader everywhere and keeps well clear of anything bigger than itself.",
     "The Skitter schools are shrinking.", "Not a single Skitter is left to follow a leader."},
    {"Swims in tight little schools that swing to and fro in a lazy arc, like a pendulum under the waves.",
     "Tetra schools are hard to spot these days.", "The Tetras have swung away for good."},
    {"Schools in slow circles around one spot of the shallows, always coming back to where it started.",
     "Fewer Trillows are circling their spots.", "The Trillows have stopped circling; none are left."},
    {"A cheerful striped fish whose school slides from side to side in the warm shallows.",
     "Clownfish are getting scarce in the shallows.", "The shallows have lost their Clownfish."},
    {"A picky little fish that only keeps company with fish worth more than itself. Left alone too long, it lowers "
     "its standards.",
     "Snobfish are dwindling, and lonelier than ever.", "No Snobfish is left to turn up its nose."},
    {"Patrols back and forth and tags along under a deep lure, but it will not stray far from your boat.",
     "Tappies are getting rare.", "The Tappies have all gone."},
    {"Circles round its partner Yang, always half a turn ahead. A Yin alone will not bite; it needs its Yang.",
     "Yin are growing scarce, and many a Yang swims alone.", "No Yin is left to complete its pair."},
    {"Forever chasing its Yin around a shared circle. Bring a lone Yang to a lone Yin and they pair up.",
     "Yang are dwindling, and many a Yin circles alone.", "The last Yang is gone, and the circle is broken."},
    {"A slow little fish that huddles in pairs and stays out at night. On a hook it makes live bait: a bigger fish "
     "takes its place.",
     "Skrimp are hard to come by now.", "Not a Skrimp is left to use as bait."},
    {"A pale young Sizzer that stays close to its parent. Hook one and its parent may come to cut your line.",
     "Few Baby Sizzers are left to grow up.", "No Baby Sizzers remain."},
    {"A tropic fish that swims its route in rhythmic thrusts and hurries nervously when a lure comes near.",
     "Celads are getting scarce.", "The Celads are gone from the warm water."},
    {"An innocent-looking tropic fish that pulses along its route, quickening whenever it notices your lure.",
     "Innos are few and far between now.", "Not an Inno is left on its route."},
    {"A little tropic fish, bright as a new coin, that thrusts along its route and puts up a spirited fight.",
     "Pennyfins are getting as rare as lucky pennies.", "The last Pennyfin has been spent."},
    {"Puffs up when it is hooked or scared and bumps other fish silly. Pick it up yourself and it goes flat at once.",
     "Puffs are scarce; the water feels deflated.", "No Puff is left to puff."},
    {"A small pink tropic fish that puckers up as it thrusts along its route, darting faster when a lure draws near.",
     "Pink Kissers are hard to find now.", "The Pink Kissers have blown their last kiss."},
    {"A plain tropic fish that follows its route in steady thrusts. Nervous around lures, but easy to find.",
     "Garders are not so easy to find anymore.", "The Garders are gone from their routes."},
    {"Flies up until it hits a rock ceiling and hangs there like a bat. It only wants bombs and rocks, and takes "
     "them off your line.",
     "Few Bombats still hang from the cave ceilings.", "No Bombat hangs from the ceilings anymore."},
    {"An angular fish of the middle depths that spots a lure from afar but closes in slowly. It hides when night "
     "falls.",
     "Angles are growing scarce in the middle depths.", "Not one Angle is left to find."},
    {"A cheeky little fish with attitude on the line. Deep water does not bother it one bit.",
     "Sassies are getting rare.", "The Sassies have had their last word."},
    {"A wriggly little fish of the upper water that drifts about in loose schools, with a wriggle of its own when "
     "hooked.",
     "Skiggles are hard to spot now.", "The Skiggles have wriggled away for good."},
    {"Drifts around a spot that circles every few seconds. Once hooked, it spins in tight circles.",
     "Dire Trillows are drifting toward dire numbers.", "No Dire Trillow drifts here anymore."},
    {"A pretty fish of the deep water. At night it hides like most fish, but never crowds into the chasm.",
     "Purdies are few now, pretty as ever.", "The last Purdy is gone."},
    {"A softly coloured fish of the middle depths that swims its route and slips away to hide at night.",
     "Hues are fading from the middle depths.", "The Hues have faded away entirely."},
    {"A sturdy little fish that trundles along its route. At night it finds a hiding place of its own, not the "
     "chasm.",
     "Sea Jeepies are hard to come by.", "No Sea Jeepy trundles along anymore."},
    {"A pale, ghostly little fish of the middle depths that hides at night, though never in the chasm.",
     "Caspers are fading from the depths.", "Not even a ghost of a Casper is left."},
    {"A tiny fish that hitches rides on a Piercer's horn. It spots a lure from remarkably far away.",
     "Chaws are scarce; Piercers ride alone.", "No Chaw is left to ride a Piercer's horn."},
    {"The young of the Yellowjaw, five to a parent. With no parent free to follow, it sulks motionless for a while.",
     "Few Babyjaws are left to trail their parents.", "The Yellowjaws swim without their young now."},
    {"Drifts freely through open water in colours of its own, paying no mind to its neighbours, day or night.",
     "Swishers are getting scarce.", "No Swisher drifts in the open water anymore."},
    {"A small drifting fish that wanders open water at all hours. A Powerfin finds it delicious.",
     "Gnawers are growing hard to find.", "The Gnawers are all gone."},
    {"A slow, drifting little fish that takes its time getting to a lure. It stays out all night.",
     "Ranas are scarce now.", "Not a Rana is left to dawdle about."},
    {"A cosy little drifter that stays out day and night. The prized Pellow likes to swim in its company.",
     "Snugglers are fewer, and lonelier for it.", "No Snuggler is left to snuggle."},
    {"A plain, dependable fish that swims its route day and night and is not bothered by deep water.",
     "Jackfish are getting scarce.", "The Jackfish are gone."},
    {"A glittering fish of the deep caves with stamina to spare. Hook one high in the water and the Abyssal may "
     "come for it.",
     "Crystalfish are rare; the caves glitter less.", "The caves have lost their Crystalfish."},
    {"Shows itself as two ghostly images, red and cyan. Only where they meet, over its starting point, can it bite.",
     "Phases are fading out of focus.", "Not a Phase is left, in either colour."},
    {"Points like a compass needle toward the Goldfish it knows. A Goldfish may snatch it right off your hook.",
     "Conpas are scarce; the Goldfish go unwatched.", "No Conpas is left to point the way."},
    {"A little path swimmer that carries its own light through the dark water above the Silo.",
     "Few Tims still light the water above the Silo.", "The water above the Silo is dark without its Tims."},
    {"A flying fish that swims only a short while before it leaps out to flutter through the air. Keep reeling or "
     "it drags.",
     "Airies are rarely seen in the sky now.", "No Airy flies over the waves anymore."},
    {"A small deep fish that follows its route beside Lav. The Rodilav guards them both fiercely.",
     "Rodis are scarce, and Lav is often alone.", "No Rodi is left to swim beside Lav."},
    {"Swims its route alongside Rodi, hopping ahead to catch up whenever the two drift apart.",
     "Lavs are scarce, and Rodi is often alone.", "No Lav is left to hurry after Rodi."},
    {"Wanders the cave passages from junction to junction and turns away from wherever your lure waits. Worth a "
     "fortune.",
     "Maizes are rare in the passages now.", "No Maize wanders the passages anymore."},
    {"Circles its Morvadek master and hides inside it when frightened, until it is fired at your lure like a dart.",
     "Few Flechettes are left to circle their masters.", "The Morvadeks have no darts left to fire."},
    {"Soaks up heat at the vents and glows with it, following its school to and fro. It loves to warm a Magmer.",
     "Thermos are growing scarce by the vents.", "The vents are cold without their Thermos."},
    {"A perpetually angry little fish under the Ancient Kingfish's banner. It hides in the king's cave while the king "
     "is away.",
     "Few Fumers are left to fume for their king.", "No Fumer is left to fight for the king."},
    {"A rare, round little fish that trails its route through the deep caves. A Quob cannot resist one on a hook.",
     "Rare Fruits are rarer than ever.", "The last Rare Fruit has been picked."},
    {"A young cheesefin that follows its route but never strays far from an Elder Cheesefin.",
     "Few Lil Cheesefins are growing up.", "No Lil Cheesefin is left to follow its elders."},
    {"A weird fish that seems unable to swim. It lies peacefully on the plateau rocks and only bites a lure dropped "
     "right on it.",
     "Few Orwellians still lie on the plateau.", "The plateau rocks lie empty now."},
    {"A volatile puff full of explosive chemicals. Let it brush another fish while hooked and it goes off like a bomb.",
     "Boom Puffs are scarce, which is perhaps for the best.", "The last Boom Puff has gone off."},
    {"Pays the currents no mind and follows the hour hand of the great cave clock, round and round all day.",
     "Chronos are running out of time.", "Time has run out for the Chronos."},
    {"A small deep-water fish that trails its route through the caves with springy, easy strokes.",
     "Remis are hard to find in the caves now.", "No Remi is left in the caves."},
    {"A delicate little fish that glides along its route in the deep and springs back to it after every lunge.",
     "Feens are scarce in the deep.", "The last Feen has glided away."},
    {"A small fish watched over by the masked Dunkan. Hook one, and its guardian may come for your line.",
     "Few Newks are left for the Dunkan to guard.", "The Dunkan has no Newk left to guard."},
    {"So translucent it is barely there. Specs keep a polite distance from one another as they trail their route.",
     "Specs are scarcer than ever to see.", "Not a Spec is left, not even a faint one."},
    {"Centies swim in single file, nose to tail. Hook one and the rest of the line turns about.",
     "The Centy line is getting short.", "The Centy line has come to an end."},
    {"Patrols its route far from the missile silo, and near it shadows your lure from a distance, but it never "
     "bites.",
     "Noxius are scarce around the silo.", "No Noxius shadows the silo anymore."},
    {"A small fish, warm as a glowing coal, that pulses along its route in the upper water.", "Embers are dying down.",
     "The last Ember has gone out."},
};

constexpr EntryTexts kMediumTexts[] = {
    {"A common, sturdy fish with a mustard-yellow hide. It lunges fast and keeps swimming its route all night.",
     "Mustardfish are not so common anymore.", "The Mustardfish are gone."},
    {"A grumpy fish that notices a lure from far off, and from even farther when a fish already hangs on your hook.",
     "Grumpers are getting scarce, and grumpier.", "No Grumper is left to grumble."},
    {"A regal fish that never travels without her ring of twelve Kingfish.", "Few Queenfish still hold court.",
     "The last Queenfish has lost her crown."},
    {"Stares at everything as it swims its loop between the sea's waymarks, never once losing its way.",
     "Gawkers are rarely seen gawking now.", "No Gawker is left to stare back at you."},
    {"A valuable fish that stays out all night, always followed by its own hungry Turgeon.",
     "Sibilfins are scarce; their Turgeons go hungry.", "No Sibilfin is left for a Turgeon to follow."},
    {"A sharp-beaked fish that comes at your lure quickly by day, but only half as fast while it hides at night.",
     "Beakfish are getting hard to find.", "The Beakfish are gone."},
    {"Carries a soft light and stays out all night. Felish and Spotters like to shelter under its glow.",
     "Few Luminas still light the night water.", "The night water is dark without its Luminas."},
    {"A stubborn path swimmer. On the line it turns hard until it faces where it wants to go, then pulls straight.",
     "Garumps are growing scarce.", "Not one Garump is left."},
    {"Swims in three mighty surges per lap. Once hooked it dives straight down, and gathers strength as it pulls.",
     "Leofish are rare now.", "The Leofish have surged away for good."},
    {"Picks a new fish to follow every so often. Hooked, it heads straight for the nearest Red Skitter.",
     "Spallows are hard to find.", "No Spallow is left to follow anyone."},
    {"Keeps to the deep with a partner, but now and then follows another fish upward. A wall stuns it for a while.",
     "Snoutfish are getting scarce in the deep.", "No Snoutfish is left to nose about."},
    {"Patrols back and forth near its home depth and trails any lure that comes close. It bites and charges in one "
     "go.",
     "Bullfish are scarce these days.", "The last Bullfish has charged off."},
    {"Swims in a curious swarm that sometimes follows one bold member up to a large fish. Hooked, it never tires.",
     "Curby swarms are thin now.", "No Curby swarm is left."},
    {"Spots your lure from very far away, but builds up speed so slowly that you can often pull it out of reach.",
     "Sourfish are getting rare.", "The Sourfish are gone, and nobody is bitter about it but you."},
    {"A protective parent with three young in tow. If one of its kind is hooked, it clamps onto your lure until the "
     "line snaps.",
     "Sizzers are scarce, and their young are few.", "No Sizzer is left to look after the young."},
    {"These odd creatures are shunned by most; they follow the most powerful fish they can find, simply hoping to be "
     "safe.",
     "Few Stalkers are left to follow the powerful.", "The Stalkers have followed their hosts into history."},
    {"This energetic fish explores the surface during some thunderstorms.", "Stormies are rare, even in storms.",
     "Not one Stormy comes up in the storms anymore."},
    {"Hunts just under the surface at night and leaps out to snatch the bait from a lure in mid-air. By day it waits "
     "deep down.",
     "Few Bleapers leap at night now.", "No Bleaper leaps from the waves anymore."},
    {"Comes up to swim its route only at night. By day it schools down into the depths to stay near a Nightfish "
     "Sire.",
     "Nightfish are getting scarce.", "The nights are quiet without their Nightfish."},
    {"Schools loosely in the deep, out of reach of most lures. Hooked, it flees along an escape route of its own.",
     "Carvers are growing scarce in the deep.", "No Carver is left in the deep."},
    {"Ignores a bare lure completely. It only strikes when another fish is already struggling on your hook.",
     "Dezavavos are rare now.", "The Dezavavos are gone."},
    {"Escorts its Chompy everywhere and is terribly afraid of lures. It hides away at night.",
     "Few Crayfins are left to escort their Chompies.", "The Chompies swim without their Crayfins."},
    {"A contented fish that drifts along its route without a care, and tucks itself away when night comes.",
     "Blissies are getting scarce.", "The last Blissy has drifted off."},
    {"An ambling fish that wombles along its route and hides when night falls.", "Womblers are hard to find now.",
     "No Wombler wombles anymore."},
    {"A strange deep fish. Large fish that bite one come away delirious. At night it hides, though not in the chasm.",
     "Bos are rare in the deep.", "The last Bo is gone."},
    {"Follows a fixed route through the water with its schoolmates, shoving them aside as it goes. It swims on all "
     "night.",
     "Cavins are scarce on their route.", "No Cavin is left to shove its way along."},
    {"A bold yellow fish that fears no bigger fish and keeps swimming its route all night.",
     "Yellowjacks are getting scarce.", "The Yellowjacks are gone."},
    {"A prickly fish that darts at a lure very fast. It swims its route day and night and keeps clear of bigger "
     "fish.",
     "Spinefish are rare now.", "No Spinefish is left to prickle."},
    {"A sour-tempered fish of the upper water that roams its route day and night.", "Bitterfish are scarce now.",
     "The last Bitterfish has gone, bitter to the end."},
    {"A frowning fish that ploughs along its route by day and by night.", "Furrows are harder to find.",
     "No Furrow is left to frown at you."},
    {"Roams around its home waters with five Babyjaws trailing behind. It keeps swimming all night.",
     "Few Yellowjaws are left to raise their young.", "No Yellowjaw is left to lead the Babyjaws."},
    {"A slippery fish that roams around its home, picking a new spot to wander to every so often.",
     "Slimeys are getting scarce.", "The Slimeys have slipped away for good."},
    {"A gentle fish that carries a soft light and roams the deep around its home, day and night.",
     "Few Lambies still light the deep.", "The deep is darker without its Lambies."},
    {"An icy fish that carries a cold light through the deep. A Magmer that comes near one cools right down.",
     "Glaciers are melting away.", "The last Glacier has melted."},
    {"A bearded old fish that roams its home waters day and night. The precious Pellow often swims in its company.",
     "Goldbeards are getting scarce.", "No Goldbeard is left to keep the Pellow company."},
    {"Wears a harness with a soda can on its back. It steals bare bait, and comes back for its can if it drops it.",
     "Sodafish are scarce now.", "The Sodafish have fizzled out."},
    {"A glowing fish that spots a lure from far off. When several rush it at once, they jostle apart to either side.",
     "Few Ghasts still glow in the water.", "No Ghast glows anymore."},
    {"A deep-sea fish that rides home just under the waves. A big bait makes it nervous, and it may dart away.",
     "Bloopers are rarely seen now.", "The last Blooper has blooped."},
    {"Rides the very surface of the water, swaying from side to side, and slips away if a cat comes too close.",
     "Blossips are scarce on the surface.", "No Blossip rides the surface anymore."},
    {"Its home moves along the sea with the days of the month. It only comes to a deep lure, and shies from "
     "lightbulbs.",
     "Akumas are scarce, wherever they are this month.", "No Akuma moves with the month anymore."},
    {"A sparkling treasure of a fish that keeps to its chosen home. It will snatch a Conpas right off your hook.",
     "Goldfish are rare, even for treasures.", "The last Goldfish has stopped sparkling."},
    {"This highly intelligent fish is known to lure fishercats into snagging their tasty bait on the ocean floor.",
     "Smarties are scarce; they may have outsmarted themselves.", "No Smarty is left to play tricks on you."},
    {"This fish lives in the dark depths, eating the bulbs of careless fishercats.",
     "Bulbeaters are scarce; your bulbs are a little safer.", "No Bulbeater is left to smash your bulbs."},
    {"???", "Underfins are scarce in the shadows.", "No Underfin is left under anything."},
    {"A plain, hardy path swimmer of the middle depths that keeps to its route at all hours.",
     "Garms are getting scarce.", "The Garms are gone."},
    {"A mustard-coloured path swimmer that keeps a steady pulse on its route, day and night.", "Dijons are few now.",
     "No Dijon is left on its route."},
    {"A young Cusper that rides home just under the waves, steering for a target of its own instead of a route.",
     "Few Young Cuspers are left to grow old.", "No Young Cusper is left to grow up."},
    {"A toothy path swimmer. Once hooked it grinds at your line, and the tension climbs until something gives.",
     "Cudas are getting scarce.", "The Cudas have ground their last line."},
    {"Just a fin, really, with a fish attached. It swims its route without fuss, day and night.",
     "Fins are hard to find now.", "Not a Fin is left."},
    {"Keeps a school of Flechettes and fires them at your lure like darts, circling you at a distance as it aims.",
     "Morvadeks are scarce now.", "No Morvadek is left to fire its darts."},
    {"A chess piece of the Ancient Kingfish's court. It guards the king or the queen, and waits in the cave while "
     "the king is away.",
     "Few Bishops are left to guard the court.", "The king's court has lost its Bishops."},
    {"The knight of the king's court. Hook the Ancient Kingfish and it comes to strain your line until it breaks.",
     "Few Cavals still ride for the king.", "The king's court has lost its knights."},
    {"A muddy fish that surges twice each lap of its route, and can go for a lure right through the cave rock.",
     "Mudbacks are getting scarce.", "The last Mudback has sunk out of sight."},
    {"An ancient cousin of the Turgeon. It ignores bait and only strikes a lure that already has a fish on it.",
     "Primal Turgeons are rarer than fossils.", "The Primal Turgeons are history now."},
    {"Follows the minute hand of the great cave clock, sweeping round once every hour.", "Minutes are running short.",
     "There is not a Minute left."},
    {"A springy fish that swooshes along behind its route, breaking away to lunge and springing back after.",
     "Swooshers are scarce now.", "The last Swoosher has swooshed."},
    {"Pays no attention to bait but cannot resist a hooked Rare Fruit. It stops to gaze at every fossil it passes.",
     "Quobs are hard to find, even at the fossils.", "No Quob is left to admire the fossils."},
    {"Flick your line nearby and it leaves its route to chase the lure, elbowing other Brambles out of the way.",
     "Brambles are getting scarce.", "No Bramble is left to chase a flick."},
    {"A glowing, shy fish. Startle it once and it switches off its light, hides at its starting place, and only "
     "bites there.",
     "Few Volteens still glow on their routes.", "No Volteen is left to startle."},
    {"Bound to the Forebearer from the start. Wake it with a Conpas and it drags your line toward its old friend.",
     "Powerfins are growing scarce.", "The Powerfins have lost their power for good."},
    {"A glowing fish that patrols its route with its own little light, all night long.",
     "Few Lumos still glow along their routes.", "The last Lumos has gone dark."},
    {"Carries a spear and roams the cave passages. It spears small fish right off your hook from a long way off.",
     "Flashes are rarely seen now.", "No Flash is left to spear your catch."},
    {"Only bites for the sake of a hat: let a Fennec hat sink near your lure and it will come.",
     "Tavfins are scarce; the hats go unwanted.", "No Tavfin is left to fancy a hat."},
    {"Carries a lantern that glows brighter near its Treat. It shows itself only on Halloween nights.",
     "Few Tricks still carry their lanterns.", "No Trick lights its lantern anymore."},
    {"Stays hidden until a Trick lunges nearby. Once it has shown itself, it stays in sight and bites like any fish.",
     "Treats are scarce, even on Halloween.", "No Treat is left for a Trick."},
    {"Kernels spread out along their shared route, so you rarely see two together. On the line it never drags.",
     "Kernels are getting scarce.", "Not a Kernel is left."},
};

// The Torby (slot 10) and the Ghost (slot 37) use their extinct texts differently from the rest.
// While the Torby live, the End Step gives the Torby its normal text as seen and caught text and
// the Ghost its extinct text, which is why that one reads like a sighting and not like a farewell.
// Once the Torby are extinct it turns round: the Torby shows its extinct text and the Ghost its
// normal one. These four texts are written again every step, so a seen or caught text for either
// species in kOwnTexts would not last; change the wording in these rows.
constexpr EntryTexts kLargeTexts[] = {
    {"A gentle giant that blinks slowly and never pulls away on the line. At night it sleeps on the seabed until the "
     "hour turns.",
     "Cowfish are scarce; the seabed is quiet at night.", "No Cowfish sleeps on the seabed anymore."},
    {"Loops between three waymarks, never rising above its ceiling. Hooked, it climbs for the surface, then spins "
     "away.",
     "Seraphs are rarely seen now.", "The last Seraph has flown."},
    {"Follows its chosen Sibilfin everywhere and stays out at night. On the line it pulls only while it is shallow.",
     "Turgeons are scarce; the Sibilfins swim unfollowed.", "No Turgeon is left to follow a Sibilfin."},
    {"Swims in strong pulses and stays out all night. Hooked, it dives in short pulls, and tires only if you reel "
     "while it pulls.",
     "Brimbles are getting scarce.", "No Brimble is left to dive."},
    {"Loops between waymarks day and night. On the line it zig-zags from side to side, pulling hardest on each swing.",
     "Georgians are scarce now.", "The Georgians are gone."},
    {"A fast fish that surges around its route by day. At night it finds a Lumina and sweeps to and fro beneath its "
     "light.",
     "Felish are rare now.", "No Felish sweeps beneath the Luminas anymore."},
    {"Dangles its own light in the deep and stays out all night. Once hooked it only turns, and barely pulls at all.",
     "Few Anglerfish still light the deep.", "The deep has lost its Anglerfish lights."},
    {"Surges violently round its route and fights without rest, circling on the line and diving when pulled up too "
     "high.",
     "Catfins are scarce now.", "The Catfins have fought their last fight."},
    {"A heavy path swimmer that tumbles around to face where it wants to go, then pulls straight and hard.",
     "Trumbles are hard to find now.", "No Trumble is left to tumble."},
    {"Follows other fish about at random. On the line it heads for home first, then for another Bagu.",
     "Bagus are growing scarce.", "No Bagu is left to follow another."},
    {"Lives in a pair for life. A hooked Torby pulls toward its mate, and its mate stays close by until the fight is "
     "over.",
     "Only a few Torby pairs remain. Fish them gently.",
     "The Torby are gone from these waters, and they will not "
     "come back by themselves."},
    {"A precious deep fish that sleeps until a bomb wakes it. Awake and high in the water, it turns predator.",
     "Bonefish are very rare now.", "No Bonefish sleeps in the deep anymore."},
    {"Glides sideways through the deep water day and night, sinking slowly and rising when it meets a wall.",
     "Rays are scarce in the deep.", "The last Ray has glided away."},
    {"A valuable, smelly fish with great stamina. Hooked, it swims straight up, so your line never feels tight.",
     "Stankfins are rare, though you can still smell them.", "The Stankfins are gone; only the smell remains."},
    {"A deep hunter of Snobfish that stays out all night. If it snatches one from your hook, it is hooked in its "
     "place.",
     "Nightfish Sires are scarce in the deep.", "No Nightfish Sire is left for the Nightfish."},
    {"Schools in the deep caves and stays out all night, feeling its way along the walls. Bumping one stuns it.",
     "Cavefish are getting scarce.", "The caves have lost their Cavefish."},
    {"Stays out at night, keeping station just below a Lumina. With none about, it gathers with other Spotters to "
     "sleep.",
     "Spotters are hard to spot now.", "Not one Spotter is left."},
    {"A slow deep-water fish. Hooked, it drags your line along its escape route, and swims the route back afterwards.",
     "Threshers are scarce in the deep.", "No Thresher is left."},
    {"Its long whiskers swing behind it as it turns to chase other fish. Hooked, it runs along an escape route.",
     "Koins are rare now.", "The last Koin has been spent."},
    {"Picks a fish to glide after and follows it closely. At night it slows down and goes to hide.",
     "Congas are getting scarce.", "The Conga line has ended."},
    {"A big-mouthed fish that picks another fish to glide after. Hooked, it dashes along an escape route of its own.",
     "Guppers are scarce now.", "No Gupper is left to gulp."},
    {"A gulping glider that follows other fish on an elastic pull, keeping clear of walls and huge fish.",
     "Swallers are hard to find.", "The Swallers are gone."},
    {"A fast fish with sudden bursts of speed by day. At night it hands its chase along chains of other big fish.",
     "Tik Tiks are getting scarce.", "The last Tik Tik has ticked."},
    {"A yellow-backed glider that picks another fish to follow and keeps away from the other large fish.",
     "Lemonbacks are scarce now.", "No Lemonback is left."},
    {"A patient glider that chases other fish about its home waters and flees from huge ones.",
     "Santus are getting hard to find.", "The Santus are gone."},
    {"A big, round glider that follows other fish but never leaves its home waters.", "Gorbons are scarce now.",
     "No Gorbon is left in its home waters."},
    {"A priceless fish of the upper water that circles your lure before it bites. Land it near shore and it breaks "
     "free.",
     "Pellows are extremely rare now.", "The last Pellow has fled for good."},
    {"Circles its Mizifin all day. At night it stays close to its partner and the light it carries.",
     "Luifins are scarce, and their Mizifins swim alone.", "No Luifin is left to circle its Mizifin."},
    {"At night it carries a Bulbfish in its mouth as a lamp, and eats it at dawn. It frets when you take its Luifin.",
     "Mizifins are scarce, and their Luifins swim alone.", "No Mizifin carries a light anymore."},
    {"A jawed deep fish that lunges only as its Crayfin nears the lure. It can snatch a Crayfin out of a cat's paws.",
     "Chompies are scarce now.", "The last Chompy has chomped."},
    {"A fierce-looking fish of the deep with a mighty pull. It hides with the others at night.",
     "Dragon Fish are rare now.", "No Dragon Fish is left."},
    {"Charges at lures with a long horn, often with a Chaw riding on the tip. It nudges any Thistle it bumps along.",
     "Piercers are scarce now.", "No Piercer is left to charge."},
    {"A prickly fish that swims its route day and night. A passing Piercer likes to push it along.",
     "Thistles are hard to find now.", "The last Thistle is gone."},
    {"A lamp of a fish that lights up the deep caves, day and night.", "Few Lampis still light the caves.",
     "The caves are dark without their Lampis."},
    {"A fish with a faint glow of its own that swims its route all night long.", "Geigers are scarce now.",
     "Not a Geiger is left, not even a tick."},
    {"A hefty fish of the deep that keeps swimming its route all night.", "Germs are getting scarce.",
     "The Germs are gone."},
    {"Guards its egg with its life, rushing any lure that comes near. Only the Dragon scares it away.",
     "Mamos are scarce, and their eggs go unguarded.", "No Mamo is left to guard an egg."},
    {"The ghost of the Torby, seen only in flashes of lightning. It rises at a lure in the water from below.",
     "Even the Ghosts are fading.",
     "A pale shape that shows itself in flashes of lightning. It seems to be waiting for something."},
    {"An old deep-sea fish that rides home under the waves. It comes for a big bait hanging straight below your rod.",
     "Old Cuspers are rare now.", "No Old Cusper is left."},
    {"Comes for your lure only before you cast, while it holds a big bait or a fish. It rides home just under the "
     "waves.",
     "Blue Cuspers are scarce now.", "No Blue Cusper is left."},
    {"A fish of its own time. Once its season passed, it swims only for fishercats who have caught one before.",
     "Cuddlecanths are scarce even for old friends.", "No Cuddlecanth swims for anyone now."},
    {"A bomb does not stun it; it charges instead, cracking any breakable rock in its path.",
     "Buffalofish herds are thin now.", "The last Buffalofish has charged off."},
    {"Two heads, and neither misses much. It strikes only at very close range, but faster than anything else.",
     "Twoheads are scarce now.", "No Twohead is left, not even half of one."},
    {"Keeps watch over Rodi and Lav. Hook one of them and it rushes your lure, straining the line until it breaks.",
     "Rodilavs are scarce; Rodi and Lav are less safe.", "No Rodilav is left to keep watch."},
    {"These fish swim in a spiraling motion, carving out caves so big they collapse on themselves in an endless "
     "cycle.",
     "Great Carvers are rare; the caves stand still.", "The Great Carvers have carved their last cave."},
    {"This superheated fish will quickly melt your line unless you cool it off with heavy ice, it heats itself in "
     "the scorching magma in the deepest caves.",
     "Magmers are cooling off for good.", "The last Magmer has gone cold."},
    {"This mature mustardfish swims deep in the distant ocean, fighting against the strong currents there. Evidence "
     "suggests it recently migrated to the area.",
     "Elder Mustardfish are rare in the currents now.", "No Elder Mustardfish is left in the distant ocean."},
    {"The ancient king, sealed in its cave behind a rock and guarded by its court. It can be caught only once.",
     "The Ancient Kingfish is weak and alone.", "The king is gone, and its court waits in an empty cave."},
    {"The queen of the king's court. Hook the Ancient Kingfish or a Queenfish and she comes to strain your line.",
     "The Reginas are few, and the court is worried.", "The king's court has lost its queen."},
    {"The rook of the king's court. It holds its post, and when the king is hooked level with it, it charges.",
     "Few Chooks still hold their posts.", "The king's court has lost its rooks."},
    {"A big yellow fish that follows its route with springy strokes, breaking away to lunge when it sees a lure.",
     "Yellow Carp are getting scarce.", "No Yellow Carp is left."},
    {"A wise old cheesefin that trails its route through the deep, with little Lil Cheesefins never far behind.",
     "Elder Cheesefins are scarce now.", "No Elder Cheesefin is left to follow."},
    {"A noble fish of shining scales that patrols its route as if on guard duty.", "???",
     "The last Paladin has laid down its watch."},
    {"A primitive fish, unchanged for ages, that patrols its route with slow, springy strokes.",
     "Primitives are rarer than ever.", "After all these ages, the Primitives are gone."},
    {"", "", ""},
    {"An ambush fish that settles on a mossy spot and waits. Leave your lure nearby long enough and it strikes.",
     "Mossies are hard to find now.", "No Mossy waits on the moss anymore."},
    {"Bites only a lure that is being flicked in front of it. It snaps your line to free any Tavfin you hook.",
     "Tarts are scarce now.", "The last Tart is gone."},
    {"Sucks small fish right off your hook. Only once it has swallowed ten, or one Boom Puff, is it full enough to "
     "bite.",
     "Bombigs are scarce in the deep.", "No Bombig is left to gobble your catch."},
};

constexpr EntryTexts kHugeTexts[] = {
    {"Chases along its route and rises nearer the surface at night. It steals your catch unless you bring a huge "
     "hook.",
     "Sharks are scarce now.", "The Sharks are gone from these waters."},
    {"A huge deep-water predator that hunts Bulbfish. With a huge hook, let it take a Bulbfish on your line.",
     "Maws are scarce; the Bulbfish breathe easier.", "No Maw is left to hunt the Bulbfish."},
    {"Never tires and never hides at night, but it fears the light: a lightbulb on your lure keeps it at bay.",
     "Mogas are rare now.", "The last Moga is gone."},
    {"A fast, weaving predator that roams near its home, twice as far at night. It fights in bursts.",
     "Tiger Sharks are scarce now.", "No Tiger Shark is left."},
    {"The night giant. By day it lies at the bottom of the chasm; at night it patrols the whole sea and preys on "
     "hooked fish.",
     "Noctis is rarely seen, even at night.", "The nights are safe: no Noctis is left."},
    {"Hovers in its cave, facing the dark. Hooked, it drags your line along its route, but a glowing Bulbfish weakens "
     "it.",
     "Cave Sharks are scarce now.", "No Cave Shark hovers in the caves anymore."},
    {"Strikes small fish off your hook with its sword. Only a Puff, stuck on the blade, can get it hooked.",
     "Swordfish are rare now.", "The last Swordfish has sheathed its sword."},
    {"A hammer-headed giant that wanders around its home. Hooked, it fights in bouts and recovers again and again.",
     "Hamaheds are scarce now.", "No Hamahed is left."},
    {"A great serpent of the deep that circles its lair. It takes the hook only when an Egg hangs on your lure.",
     "The Dragons are few now.", "No Dragon is left to circle its lair."},
    {"A giant of the abyss that only a mega hook can hold. A Crystalfish on your line draws it from anywhere.",
     "Abyssals are rare, even in the abyss.", "The abyss is empty without its Abyssal."},
    {"???", "???", "???"},
    {"???", "???", "???"},
    {"???", "Maskfish are scarce above the Silo.", "No Maskfish is left above the Silo."},
    {"???", "Dunkans are rare now; the Newks are less safe.", "No Dunkan is left to guard the Newks."},
    {"The greatest of the Cuspers. It comes only to a big bait left hanging straight below you for a very long time.",
     "Great Cuspers are rarer than ever.", "The last Great Cusper is gone."},
    {"A deep-water giant with swinging fins that lunges only at a hooked worm, and a bare hook holds it only if it is "
     "mega.",
     "Problematicus is getting scarce, which is a problem.", "No Problematicus is left. Problem solved?"},
    {"What an Orwellian can rise into: the sky darkens and storms stir while it rests on the sea floor. Hooked, it "
     "dives for the bottom.",
     nullptr, "The Elder Orwellian has sunk beyond reach."},
};

// These numbers must equal the entry counts in CatalogData_roster.cpp, because WriteRoster takes
// its bound from kRoster and reads kTexts up to it. They are written out by hand: the roster
// arrays are local to their own source file, so the compiler cannot compare the two here. Adding a
// species therefore means a roster entry, a map element, a row of texts and a new number in this
// check. With 67 medium entries and still 66 rows, slot 66 would be read past the end of the
// array. The check counts rows only and notices neither two swapped rows nor a row with too few
// texts.
static_assert(std::size(kSmallTexts) == 63 && std::size(kMediumTexts) == 66 && std::size(kLargeTexts) == 58 &&
              std::size(kHugeTexts) == 17);

} // namespace

// The four arrays are local to this file and are reached from outside through these pointers. A
// pointer carries no length, so a reader has to take the bound from kRoster[s].count, as
// WriteRoster does. The order must match kRoster: kTexts[2][10] has to be the Torby because
// kRoster[2].entries[10] is. Swapping two rows would still compile, but the classes would exchange
// their texts, and where the longer roster met the shorter array the reads would run past the end.
// The extern declaration in CatalogData.h gives this const table external linkage; without it the
// name would stay private to this file.
const EntryTexts* const kTexts[kSizeClasses] = {kSmallTexts, kMediumTexts, kLargeTexts, kHugeTexts};

// Create first fills every entry's seen and caught texts from the normal one and the hidden text
// from kDefaultHidden, and only then applies these rows; the other way round, the fill would wipe
// them out. A null leaves the filled text alone. The Newk, {0, 58}, changes its caught text but
// keeps its normal text as seen text and the default hidden text. Naming kDefaultHidden, as for
// Rodi, has the same result as null. The numbers alone choose the entry; the names behind the rows
// are not checked. A new row needs kOwnTextCount raised from 32, or the array has too many
// initializers to compile.
const OwnTexts kOwnTexts[kOwnTextCount] = {
    {0, 41, "Two faint shimmers, one red and one cyan, that never quite line up.",
     "Caught in focus at last. The two shimmers were one fish all along.",
     "Something flickers in two places at once."}, // "Phase"
    {0, 43, "A small light bobbing through the dark water above the Silo.",
     "Its little light kept glowing all the way up. The Maskfish must miss it.", nullptr}, // "Tim"
    {0, 44, "Was that a fish flying overhead?", "Caught mid-flight! Its wings still flutter in the boat.",
     "Something splashed out of the water and flew away."}, // "Airy"
    {0, 45, "A small fish gliding along beside its friend Lav.",
     "Caught, though the Rodilav will not be happy about it.", kDefaultHidden}, // "Rodi"
    {0, 46, "It keeps hurrying to stay close to Rodi.", "Lav and Rodi are hardly ever apart. Mind the Rodilav.",
     kDefaultHidden},                                                                       // "Lav"
    {0, 47, nullptr, nullptr, kDefaultHidden},                                              // "Maize"
    {0, 48, "A slender fish circling a Morvadek at a careful distance.", nullptr, nullptr}, // "Flechette"
    {0, 58, nullptr, "Caught, and the Dunkan is surely on its way.", nullptr},              // "Newk"
    {0, 60, "A long line of little fish swimming in single file.", nullptr, nullptr},       // "Centy"
    {1, 39, "A dark shape lingering in deep water. Where will it be tomorrow?", nullptr,
     "Something moves to a new place with every day of the month."}, // "Akuma"
    {1, 41, "It hovers by your lure near the big cave rocks, always just out of reach.",
     "Outsmarted at last! It will not let you forget the baits it took.", nullptr}, // "Smarty"
    {1, 42, "Something in the dark is watching your lightbulb.", "Caught! Your lightbulbs are a little safer tonight.",
     "Something in the deep has a taste for light."}, // "Bulbeater"
    {1, 43, "A fish that keeps to the shadows under the others. Hard to get a good look at.",
     "Caught at last: a quiet fish that swims its route in the shadows.",
     "Something swims just beneath everything else."}, // "Underfin"
    {1, 46, "A young fish riding just under the waves, heading home.", nullptr,
     "Something small rides the waves on its way home."},                                          // "Young Cusper"
    {1, 47, "A fish with a mouthful of teeth, swimming its route.", nullptr, nullptr},             // "Cuda"
    {1, 49, "It circles your lure from afar, as if taking aim.", nullptr, nullptr},                // "Morvadek"
    {1, 53, nullptr, "Caught! A living fossil, hauled up on the back of another fish.", nullptr},  // "Primal Turgeon"
    {1, 56, nullptr, "Caught, perhaps while it was busy admiring a fossil.", nullptr},             // "Quob"
    {1, 59, nullptr, "Caught! Even in the boat it keeps turning toward the Forebearer.", nullptr}, // "Powerfin"
    {1, 62, nullptr, "Caught, hat and all. Keep it away from the Tart.", nullptr},                 // "Tavfin"
    {1, 63, nullptr, nullptr, "A lantern light that appears on only one night of the year."},      // "Trick"
    {2, 40, "An old-fashioned fish, like a cuddlefish grown big and ancient.",
     "Caught! Now it will always swim for you.", "A fish from another time. Is it still out there?"}, // "Cuddlecanth"
    {2, 41, "A huge, shaggy fish swimming its route as if it owned the place.", nullptr, nullptr},    // "Buffalofish"
    {2, 45, "A red-hot glow deep in the caves. The water shimmers around it.", nullptr, nullptr},     // "Magmer"
    {2, 46, "A mustardfish, only far older and bigger, fighting the currents far out.", nullptr,
     nullptr},                                                                     // "Elder Mustardfish"
    {2, 47, nullptr, "The king is caught! Its court will never forget.", nullptr}, // "Ancient Kingfish"
    {3, 10, "A long, slow shape drifting far below, as if it had an appointment to keep.",
     "Caught! The myth was real after all.",
     "A legend of the deep that shows itself only on certain days."}, // "Magnalav"
    {3, 11, "A giant asleep in the water with one great eye shut. Perhaps a paw could wake it.",
     "Woken and caught! Once it is sold, it will not come back.",
     "Something huge sleeps here, on certain days of the calendar."}, // "Shaku"
    {3, 12, "A masked face that vanishes whenever you shine a light or use the sonar.",
     "The Maskfish lives in symbiosis with the Tims above the Silo. Lightbulbs or sonar will startle him away.",
     "???"}, // "Maskfish"
    {3, 13, "A masked giant circling restlessly, keeping watch over a Newk.",
     "Its mask cracked by bombs, the Dunkan is caught at last.", nullptr}, // "Dunkan"
    {3, 14, "An enormous shape that rides just under the waves, far from your lure.",
     "Patience rewarded: the Great Cusper is caught!", "Something vast passes under the waves, but never stays."},
    // "Great Cusper"
    {3, 15, nullptr, "Caught! That was a problem, and you solved it.", nullptr}, // "Problematicus"
};

} // namespace game::catalog
