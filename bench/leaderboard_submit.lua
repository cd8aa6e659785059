-- wrk: each request submits a random score for a random one of the filled players.
local players = tonumber(os.getenv("PLAYERS") or "10000")
math.randomseed(os.time() + tonumber(tostring({}):sub(8), 16) % 1000)
request = function()
  local i = math.random(0, players - 1)
  local headers = {["Authorization"] = "Bearer bench" .. i .. ":secret" .. i, ["Content-Type"] = "application/json"}
  return wrk.format("POST", "/v1/scores", headers, '{"score":' .. math.random(0, 200000) .. '}')
end
