-- The 5e7-step loop summing i mod 7 in Lua's integers (its `%` on floats goes through fmod), the numeric `for` a Lua
-- programmer writes; prints milliseconds of CPU time and the sum.
local function loop(n)
  local sum = 0
  for i = 0, n - 1 do
    sum = sum + i % 7
  end
  return sum
end
local start = os.clock()
local r = loop(50000000)
io.write(string.format("%.3f %d\n", (os.clock() - start) * 1000, r))
