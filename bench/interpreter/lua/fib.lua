-- Recursive fib(30), as the interpreter benchmark runs it; prints the milliseconds of CPU time one run takes.
local function fib(n)
  if n < 2 then return n end
  return fib(n - 1) + fib(n - 2)
end
local start = os.clock()
local r = fib(30)
io.write(string.format("%.3f %d\n", (os.clock() - start) * 1000, r))
