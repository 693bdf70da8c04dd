-- The 5e7-step loop summing i mod 7 in Lua's integers (its `%` on floats goes through fmod); prints milliseconds of
-- CPU time and the sum.
local function loop(n)
  local sum = 0
  local i = 0
  while i < n do
    sum = sum + i % 7
    i = i + 1
  end
  return sum
end
local start = os.clock()
local r = loop(50000000)
io.write(string.format("%.3f %d\n", (os.clock() - start) * 1000, r))
