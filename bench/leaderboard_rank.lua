-- wrk: each request reads the all-time rank of a random one of the filled players.
local players = tonumber(os.getenv("PLAYERS") or "10000")
math.randomseed(os.time() + tonumber(tostring({}):sub(8), 16) % 1000)
request = function()
  local i = math.random(0, players - 1)
  return wrk.format("GET", "/v1/rank?board=alltime", {["Authorization"] = "Bearer bench" .. i .. ":secret" .. i})
end
