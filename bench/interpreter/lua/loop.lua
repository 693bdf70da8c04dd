-- A 5e7-step loop summing i mod 7 over float numbers (as the engine's numbers are), the numeric `for` a Lua
-- programmer writes; prints milliseconds of CPU time and the sum.
local function loop(n)
  local sum = 0.0
  for i = 0.0, n - 1 do
    sum = sum + i % 7
  end
  return sum
end
local start = os.clock()
local r = loop(5e7)
io.write(string.format("%.3f %.0f\n", (os.clock() - start) * 1000, r))
