-- GET with a token from the environment.
wrk.headers["Authorization"] = "Bearer " .. os.getenv("NESTARA_TOKEN")
