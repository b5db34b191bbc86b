-- POST /api/v1/solver/solve with a token from the environment; wrk counts non-2xx replies as errors.
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/json"
wrk.headers["Authorization"] = "Bearer " .. os.getenv("NESTARA_TOKEN")
wrk.body = '{"message": "هزینه مسکن", "barriers": ["housing"]}'

done = function(summary, latency, requests)
  local failed = summary.errors.status + summary.errors.connect + summary.errors.read + summary.errors.write
    + summary.errors.timeout
  io.write(string.format("acknowledged=%d\n", summary.requests - failed))
end
