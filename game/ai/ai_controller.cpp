/*
 * Keeps the shared state of an arena match for its AI tanks: who is on which side, where each tank
 * stands, and which ground features are worth driving to. SampleTerrain turns the ground into hill
 * tops, valleys and slope extremes, Init stores those points and derives the uphill firing spots,
 * and AddPlayers then sorts the tanks into sides and gives them behaviours. Each Update refreshes
 * the tanks before the behaviours, so decisions rest on positions and stationary flags of the same
 * frame. The side lists hold raw pointers into allPlayers, which owns the tanks.
 */
#include "game/ai/ai_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/node.h"
#include "engine/math/mathf.h"
#include "game/ai/ai_behaviour.h"
#include "game/vehicles/vehicle.h"

namespace vt::AI {

// ---- TankData ----

TankData::TankData(Team team_, Vehicle* vehicle_, int rating_, Vec2 backWall, Vec2 frontWall)
    : rating(rating_), team(team_), vehicle(vehicle_) {
  // The walls are stored relative to the tank's own side: a Left tank keeps backWall as its
  // backBlocker, a Right tank gets the two swapped.
  backBlocker = team == Team::Left ? backWall : frontWall;
  frontBlocker = team == Team::Left ? frontWall : backWall;
  // Active before the first position is read, so the first window does not count the whole way
  // from the origin as travelled.
  IsActive = true;
  previousPosition = Position();
  if (vehicle) vehicle->SetHealth();
}

// Once Disable has run this returns the stored previousPosition, so distance checks against a
// disabled tank keep working with the place where it stopped. Height is kept and depth is dropped.
Vec2 TankData::Position() const {
  if (!vehicle || !IsActive) return previousPosition;
  Vec3 p = vehicle->GetNode()->Position();
  return {p.x, p.y};
}

// Sums horizontal travel over a window of stationaryCheckTime and judges it when the window
// closes; until then IsStationary keeps the last verdict. The sum uses absolute steps, so rocking
// back and forth counts as movement even if the tank ends where it began.
void TankData::Update(float dt) {
  if (!IsActive) return;
  // The health display refresh is also what fires the vehicle's health triggers.
  if (vehicle) vehicle->SetHealth();
  Vec2 now = Position();
  recentDistanceTravelled += std::fabs(now.x - previousPosition.x);
  previousPosition = now;
  // The timer is tested before dt is added, so the frame after the limit closes the window. With a
  // check time of 1 and dt of 0.25 the timer reaches 1 in the fourth update and the fifth one
  // judges; 0.05 units per frame gives 0.25 in total, which is stationary under a limit of 0.5.
  if (stationaryTimer >= stationaryCheckTime) {
    IsStationary = recentDistanceTravelled <= stationaryDistanceMax;
    stationaryTimer = 0;
    recentDistanceTravelled = 0;
  }
  stationaryTimer += dt;
}

void TankData::Disable() {
  if (!IsActive) return;
  // Must come before IsActive is cleared: Position() reads the vehicle only while the tank is
  // active, and this is the value it returns from then on.
  previousPosition = Position();
  IsActive = false;
  if (vehicle) {
    vehicle->SetHealth();
    vehicle->SetMovement(0);
    vehicle->SetSpeed(0, 0);
  }
}

// Changes only the limits. A window already running keeps its timer and distance and is judged by
// the new values.
void TankData::SetDataFromProfile(const AIProfileSettings& profile) {
  stationaryCheckTime = profile.stationaryCheckTime;
  stationaryDistanceMax = profile.stationaryDistanceMax;
}

float TankData::DistanceTo(const TankData& other) const { return std::fabs(Position().x - other.Position().x); }

// A Left tank faces rising x, so for one at x = 4 a point at x = 2 is behind; for a Right tank it
// is the other way round. A point at the tank's own x is not behind, and neither is an infinite
// point.
bool TankData::IsPointBehind(Vec2 point) const {
  if (std::isinf(point.x) || std::isinf(point.y)) return false;
  return team == Team::Right ? point.x > Position().x : point.x < Position().x;
}

// The pairing is deliberate: "front" measures against the wall behind this side.
bool TankData::NearFrontBlocker() const { return std::fabs(backBlocker.x - Position().x) < 10; }
bool TankData::NearBackBlocker() const { return std::fabs(frontBlocker.x - Position().x) < 10; }

// A tank without a vehicle reports 0, which GetLeader treats like a destroyed one.
float TankData::HealthFraction() const { return vehicle ? vehicle->CurrentHealthPercentage() : 0.f; }

// ---- Terrain samples ----

TerrainSamples SampleTerrain(AIWorld& world, float frontWallX, float backWallX) {
  TerrainSamples out;
  // Four samples per unit: walls 10 units apart give 40 points. An extreme needs a neighbour on
  // both sides, so fewer than three points return empty lists.
  const int n = static_cast<int>(std::lround(std::fabs(backWallX - frontWallX) * 4));
  if (n < 3) return out;
  std::vector<Vec2> points(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) {
    // Divides by n and not n - 1, so the front wall itself is sampled and the last point stops one
    // step short of the back wall.
    float x = Mathf::Lerp(frontWallX, backWallX, static_cast<float>(k) / static_cast<float>(n));
    points[static_cast<size_t>(k)] = {x, world.GroundHeightAt(x)};
  }
  // slopes[k - 1] belongs to the segment (k - 1, k), positioned at point k - 1.
  std::vector<float> slopes(static_cast<size_t>(n - 1));
  for (int k = 1; k < n; ++k) {
    const Vec2 a = points[static_cast<size_t>(k - 1)], b = points[static_cast<size_t>(k)];
    slopes[static_cast<size_t>(k - 1)] = (b.y - a.y) / (b.x - a.x);
  }
  // Both comparisons are strict, so a flat top is not reported: heights 1, 2, 1 give a maximum at
  // the 2, while 1, 2, 2, 1 give none. The first and last points are never candidates.
  for (size_t k = 1; k + 1 < points.size(); ++k) {
    if (points[k].y > points[k - 1].y && points[k].y > points[k + 1].y) out.maxima.push_back(points[k]);
    if (points[k].y < points[k - 1].y && points[k].y < points[k + 1].y) out.minima.push_back(points[k]);
  }
  // Slopes are signed by x, whichever wall the sampling starts from. For points one unit apart
  // with heights 0, 1, 3, 4 the slopes are 1, 2, 1, so the steepest segment is the middle one and
  // points[1], its start, is stored.
  for (size_t k = 1; k + 1 < slopes.size(); ++k) {
    if (slopes[k] > slopes[k - 1] && slopes[k] > slopes[k + 1]) out.maximaDerivatives.push_back(points[k]);
    if (slopes[k] < slopes[k - 1] && slopes[k] < slopes[k + 1]) out.minimaDerivatives.push_back(points[k]);
  }
  return out;
}

// ---- AIController ----

AIController::AIController(const AISettings& s, AIWorld& w) : settings(&s), world(&w) {}

// Clears the global pointer only if it still refers to this controller; one that has since been
// replaced by another Init leaves the newer instance in place.
AIController::~AIController() {
  if (instance == this) instance = nullptr;
}

void AIController::Init(const TerrainSamples& samples) {
  instance = this;
  backBlockerPosition = {world->BackWallX(), 0};
  frontBlockerPosition = {world->FrontWallX(), 0};
  samplePointMaximas = samples.maxima;
  samplePointMinimas = samples.minima;
  samplePointMaximaDerivatives = samples.maximaDerivatives;
  samplePointMinimaDerivatives = samples.minimaDerivatives;
  // Has to come last, since it reads the maxima and minima stored above and asks the world for
  // ground heights.
  GenerateHillData();
}

// Replaces any earlier line-up. None of the pointers may be null, because each tank is
// dereferenced while it is numbered and sorted.
void AIController::AddPlayers(std::unique_ptr<TankData> player, std::vector<std::unique_ptr<TankData>> aiPlayers) {
  // The human tank takes its stationary window from the Defensive profile; without such a profile
  // it keeps the defaults of TankData.
  if (const auto* p = settings->Profile(Behaviour::Defensive)) player->SetDataFromProfile(*p);
  allPlayers.clear();
  redTeam.clear();
  blueTeam.clear();
  aiBehaviours.clear();
  allPlayers.push_back(std::move(player));
  for (auto& a : aiPlayers) allPlayers.push_back(std::move(a));
  for (size_t i = 0; i < allPlayers.size(); ++i) {
    TankData& t = *allPlayers[i];
    // The id equals the index in allPlayers. GetLeader excludes a tank by this id and TankData
    // compares by it, so it has to be unique within the match.
    t.id = static_cast<uint16_t>(i);
    (t.team == Team::Left ? redTeam : blueTeam).push_back(&t);
  }
  // In a duel only the opponent gets a behaviour, and it is the only line-up that uses
  // startAsProfile; larger ones start Aggressive.
  if (allPlayers.size() == 2) {
    aiBehaviours.push_back(std::make_unique<AIBehaviour>(*this, *allPlayers[1], settings->startAsProfile));
    return;
  }
  // Skips the first tank of the red side, which is the player when the player is on Left, since
  // index 0 is sorted in first. With the player and A on Left and B and C on Right, behaviours are
  // made for A, B and C.
  for (size_t i = 1; i < redTeam.size(); ++i)
    aiBehaviours.push_back(std::make_unique<AIBehaviour>(*this, *redTeam[i], Behaviour::Aggressive));
  for (TankData* t : blueTeam) aiBehaviours.push_back(std::make_unique<AIBehaviour>(*this, *t, Behaviour::Aggressive));
}

void AIController::AddBehaviourForPlayer() {
  // Does nothing before AddPlayers, or when the player's tank already has a behaviour, so repeated
  // calls do not add a second driver.
  if (allPlayers.empty() || BehaviourOf(*allPlayers[0])) return;
  // The planning turns count ids from 1; the player's tank plans with the last AI tank.
  aiBehaviours.push_back(std::make_unique<AIBehaviour>(*this, *allPlayers[0], Behaviour::Aggressive));
}

void AIController::Update(float dt) {
  ++frameCount;
  for (auto& t : allPlayers) t->Update(dt);
  for (auto& b : aiBehaviours) b->Update(dt);
}

void AIController::Disable() {
  for (auto& t : allPlayers) t->Disable();
}

// Finds the living tank furthest forward: the largest x on Left, the smallest on Right. With Left
// tanks at 3, 7 and 9 and the one at 9 out of health, the result is the one at 7. If nobody
// qualifies the first tank of the side is returned, even if it is dead or is the ignored one, so
// null means only that the side is empty.
TankData* AIController::GetLeader(Vec2, Team team, int ignoreId) {
  const auto& side = team == Team::Left ? redTeam : blueTeam;
  if (side.empty()) return nullptr;
  TankData* best = nullptr;
  for (TankData* t : side) {
    if (t->HealthFraction() <= 0 || t->id == ignoreId) continue;
    float x = t->Position().x;
    if (!best || (team == Team::Left ? x > best->Position().x : x < best->Position().x)) best = t;
  }
  return best ? best : side.front();
}

TankData* AIController::GetEnemyLeader(const TankData& tank) {
  // Ids are unsigned, so -1 matches no tank and nobody is left out.
  return GetLeader(tank.Position(), tank.team == Team::Left ? Team::Right : Team::Left, -1);
}

// Picks the foremost living ally other than the tank itself, not the one at the smallest distance.
// A tank alone on its side gets itself back through GetLeader's fallback.
TankData* AIController::GetClosestAlly(const TankData& tank) { return GetLeader(tank.Position(), tank.team, tank.id); }

bool AIController::IsPlayerCamping() const {
  // IsActive is tested as well because Disable leaves IsStationary at its last value.
  return !allPlayers.empty() && allPlayers[0]->IsActive && allPlayers[0]->IsStationary;
}

void AIController::RepairKitUsed(Vec2 location) {
  for (auto& b : aiBehaviours) b->SetWaypoint(location, false);
}

void AIController::ChargeAll() {
  for (auto& b : aiBehaviours) {
    // Runs before the waypoint is computed, which reads MeleeContactPoint and BackwardVec from the
    // behaviour.
    b->UpdateProperties();
    // The lock is lifted for the switch and set again after it, so every behaviour ends up locked
    // whether or not it was before.
    b->BehaviourLock = false;
    b->SetBehaviour(Behaviour::Aggressive);
    b->BehaviourLock = true;
    b->SetWaypoint(b->MeleeContactPoint + b->BackwardVec, true);
  }
}

void AIController::SetBehaviourAll(Behaviour type) {
  for (auto& b : aiBehaviours) {
    b->BehaviourLock = false;
    b->SetBehaviour(type);
    b->BehaviourLock = true;
  }
}

// Compares by horizontal distance only. A point at exactly from.x passes in both directions, and
// of two equally near points the earlier one wins. For x values 2, 5 and 9 seen from 6, Right
// gives 9 and Left gives 5; no match gives an empty result.
std::optional<Vec2> AIController::SearchForClosest(const std::vector<Vec2>& list, Direction direction, Vec2 from) {
  std::optional<Vec2> best;
  float bestDist = 0;
  for (const Vec2& p : list) {
    if (direction == Direction::Right && p.x < from.x) continue;
    if (direction == Direction::Left && p.x > from.x) continue;
    float d = std::fabs(p.x - from.x);
    if (!best || d < bestDist) {
      best = p;
      bestDist = d;
    }
  }
  return best;
}

Vec2 AIController::GetClosestPOI(Direction direction, Team team, Vec2 from) const {
  const auto& spots = team == Team::Right ? rtlUphillPositions : ltrUphillPositions;
  // The lists are tried by priority, not merged: an uphill firing spot far away is preferred to a
  // valley close by. Later lists count only when the earlier ones have nothing in that direction.
  for (const auto* list : {&spots, &samplePointMinimas, &samplePointMaximas, &samplePointMaximaDerivatives})
    if (auto p = SearchForClosest(*list, direction, from)) return *p;
  // With no point of interest left, the target is a short step from the start, using the numeric
  // value of the direction as its x offset.
  return from + Vec2{static_cast<float>(static_cast<int>(direction)), 0};
}

// Measures the slope over a one-unit span centred on x and drops its sign, so uphill and downhill
// look alike. A height difference of 1 across the span gives 45 degrees.
float AIController::GetGroundAngleAtLocation(float x) const {
  Vec2 a{x - 0.5f, world->GroundHeightAt(x - 0.5f)}, b{x + 0.5f, world->GroundHeightAt(x + 0.5f)};
  Vec2 d = b - a;
  return std::fabs(std::atan2(d.y, d.x)) * Mathf::Rad2Deg;
}

// Walks from low towards high in steps of 0.15 and returns the first place where the ground is
// slightly steeper than the average climb. A rise of 5 over 10 units averages about 26.6 degrees,
// so ground between roughly 28.6 and 34.6 degrees is accepted. A hit has y = 0; if none is found,
// or both points share the same x, low is returned unchanged.
Vec2 AIController::GetUpHillShootPosition(Vec2 low, Vec2 high) const {
  const float s = high.x >= low.x ? 1.f : -1.f;
  Vec2 d = high - low;
  // The angle between (s, 0) and the way up.
  const float mean = std::fabs(std::atan2(d.y, d.x * s)) * Mathf::Rad2Deg;
  for (int i = 0;; ++i) {
    float x = low.x + 0.15f * s * static_cast<float>(i);
    if (s > 0 ? x >= high.x : x <= high.x) break;
    if (std::fabs(mean + 5 - GetGroundAngleAtLocation(x)) < 3) return {x, 0};
  }
  return low;
}

// Adds exactly one spot per hill top to each list, so both stay parallel to samplePointMaximas.
// Tanks driving left to right climb from the valley on the left, the others from the one on the
// right.
void AIController::GenerateHillData() {
  ltrUphillPositions.clear();
  rtlUphillPositions.clear();
  for (const Vec2& h : samplePointMaximas) {
    auto left = SearchForClosest(samplePointMinimas, Direction::Left, h);
    // Without a valley on that side the climb is assumed to start 5 units away at the height of
    // the top. The average is then 0 degrees, and the search looks for ground between 2 and 8
    // degrees.
    ltrUphillPositions.push_back(GetUpHillShootPosition(left ? *left : h + Vec2{-5, 0}, h));
    auto right = SearchForClosest(samplePointMinimas, Direction::Right, h);
    rtlUphillPositions.push_back(GetUpHillShootPosition(right ? *right : h + Vec2{5, 0}, h));
  }
}

// Compares addresses, not ids, so it needs the very object held in allPlayers. Tanks without a
// behaviour, such as the player's normally is, give null.
AIBehaviour* AIController::BehaviourOf(const TankData& tank) const {
  for (const auto& b : aiBehaviours)
    if (&b->self == &tank) return b.get();
  return nullptr;
}

TankData* AIController::DataOf(const Vehicle* vehicle) const {
  for (const auto& t : allPlayers)
    if (t->vehicle.Get() == vehicle) return t.get();
  return nullptr;
}

}  // namespace vt::AI
