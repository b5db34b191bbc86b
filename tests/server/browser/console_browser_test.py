#!/usr/bin/env python3
"""The review console in a real browser (Debian's chromium, headless, driven by selenium): a
reviewer signs in, approves one story, rejects another with a reason and hides a listing three
families reported; the service's API then shows what families see. A picture of each console page
goes to the folder given by --pictures.

Exit status 77 (skipped) only when chromium is not installed."""

import argparse
import os
import shutil
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from nestara_service import start_service  # noqa: E402

SKIPPED = 77
REVIEWER, PASSWORD = "ava", "کوه-سبز-۱۴۰۳-blue"
APPROVED_TITLE = "اجاره اول ما"
REJECTED_TITLE = "همسایه طبقه بالا"
REJECTION = "نام و نشانی همسایه در متن آمده است."
LISTING_TITLE = "کالسکه دوقلو تقریباً نو"


def new_browser(chromium, driver):
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service as DriverService

    options = webdriver.ChromeOptions()
    options.binary_location = chromium
    for argument in ("--headless=new", "--window-size=1280,1000", "--lang=fa", "--disable-dev-shm-usage",
                     "--disable-gpu"):
        options.add_argument(argument)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # chromium refuses to run as root inside its sandbox
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return webdriver.Chrome(service=DriverService(executable_path=driver), options=options)


def seed(service):
    """Two stories waiting for review and a listing reported by three families, through the API."""
    author = service.sign_in("09120000001")
    ids = {}
    for title in (APPROVED_TITLE, REJECTED_TITLE):
        status, reply = service.call("POST", "/stories", author, {
            "author_alias": "مادر سارا", "topic": "housing", "title": title,
            "body": f"{title}\nخط دوم داستان."})
        assert status == 201, (status, reply)
        ids[title] = reply["id"]
    seller = service.sign_in("09120000002")
    status, listing = service.call("POST", "/market", seller, {
        "city_id": 1, "title": LISTING_TITLE, "description": "پیش‌پرداخت کامل می‌خواهد.", "category": "stroller",
        "condition": "good", "mode": "sell", "price": 9000000, "contact": "09120000002"})
    assert status == 201, (status, listing)
    for phone in ("09120000003", "09120000004", "09120000005"):
        status, reply = service.call("POST", f"/market/{listing['id']}/report", service.sign_in(phone),
                                     {"category": "scam", "comment": "پول پیش خواست."})
        assert status == 201, (status, reply)
    return author, ids, listing["id"]


def form_button(browser, title, action):
    """The button of the form taking `action` on the item titled `title`."""
    from selenium.webdriver.common.by import By
    return browser.find_element(By.XPATH, f"//article[.//h2[contains(., '{title}')]]"
                                          f"//form[input[@name='action' and @value='{action}']]//button")


def follow(browser, element):
    """Clicks what leads to another page and waits until that page has loaded."""
    from selenium.webdriver.support import expected_conditions
    from selenium.webdriver.support.ui import WebDriverWait
    from selenium.webdriver.common.by import By

    page = browser.find_element(By.TAG_NAME, "html")
    element.click()
    wait = WebDriverWait(browser, 15)
    wait.until(expected_conditions.staleness_of(page))
    wait.until(lambda b: b.execute_script("return document.readyState") == "complete")


def fonts_loaded(browser):
    from selenium.webdriver.support.ui import WebDriverWait
    WebDriverWait(browser, 15).until(lambda b: b.execute_script("return document.fonts.status") == "loaded")
    return browser.execute_script("return document.fonts.check('16px Vazirmatn')")


def picture(browser, folder, name):
    fonts_loaded(browser)  # the picture shows the page in its own font
    browser.save_screenshot(str(folder / f"console-{name}.png"))


def review(browser, service, folder):
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import Select

    base = service.console_base
    browser.get(base + "/sign-in")
    picture(browser, folder, "sign-in")
    browser.find_element(By.NAME, "name").send_keys(REVIEWER)
    browser.find_element(By.NAME, "password").send_keys(PASSWORD)
    follow(browser, browser.find_element(By.CSS_SELECTOR, "form.sign-in button"))
    assert browser.current_url == base + "/stories", browser.current_url
    picture(browser, folder, "stories")

    follow(browser, form_button(browser, APPROVED_TITLE, "approve"))
    assert "تصمیم ثبت شد." in browser.page_source
    reject = form_button(browser, REJECTED_TITLE, "reject")
    reject_form = reject.find_element(By.XPATH, "./ancestor::form")
    reject_form.find_element(By.NAME, "reason_text").send_keys(REJECTION)
    follow(browser, reject)
    assert "تصمیم ثبت شد." in browser.page_source

    follow(browser, browser.find_element(By.LINK_TEXT, "گزارش‌ها"))
    picture(browser, folder, "reports")
    hide = form_button(browser, LISTING_TITLE, "hide")
    Select(hide.find_element(By.XPATH, "./ancestor::form").find_element(By.NAME, "reason_choice")).select_by_index(1)
    follow(browser, hide)
    assert "تصمیم ثبت شد." in browser.page_source

    follow(browser, browser.find_element(By.LINK_TEXT, "آگهی‌ها"))
    picture(browser, folder, "listings")
    follow(browser, browser.find_element(By.LINK_TEXT, "دفتر تصمیم‌ها"))
    picture(browser, folder, "log")
    log = browser.find_element(By.TAG_NAME, "main").text
    for expected in (REVIEWER, REJECTION, APPROVED_TITLE, LISTING_TITLE):
        assert expected in log, expected

    # The page drew with the application's font and broke none of its own rules.
    assert fonts_loaded(browser), "Vazirmatn did not load"
    assert browser.execute_script("return getComputedStyle(document.body).direction") == "rtl"
    problems = [entry["message"] for entry in browser.get_log("browser") if entry["level"] == "SEVERE"]
    assert not problems, problems


def check_what_families_see(service, author, ids, listing_id):
    status, stories = service.call("GET", "/stories", author)
    assert status == 200 and any(s["id"] == ids[APPROVED_TITLE] for s in stories), "the approved story is not listed"
    assert not any(s["id"] == ids[REJECTED_TITLE] for s in stories)
    status, mine = service.call("GET", "/me/stories", author)
    rejected = next(s for s in mine if s["id"] == ids[REJECTED_TITLE])
    assert (rejected["state"], rejected["reason"]) == ("rejected", REJECTION), rejected
    status, market = service.call("GET", "/market", author)
    assert status == 200 and not any(m["id"] == listing_id for m in market), "the hidden listing is still listed"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--server", required=True, help="the nestara-server binary")
    parser.add_argument("--pictures", required=True, help="folder for a picture of each console page")
    arguments = parser.parse_args()

    chromium = shutil.which("chromium")
    if not chromium:
        print("chromium is not installed (scripts/bootstrap installs it): skipped")
        return SKIPPED
    driver = shutil.which("chromedriver") or "/usr/bin/chromedriver"
    folder = Path(arguments.pictures)
    folder.mkdir(parents=True, exist_ok=True)

    service = start_service(arguments.server)
    try:
        service.add_reviewer(REVIEWER, PASSWORD)
        author, ids, listing_id = seed(service)
        browser = new_browser(chromium, driver)
        try:
            review(browser, service, folder)
        finally:
            browser.quit()
        check_what_families_see(service, author, ids, listing_id)
    finally:
        service.stop()
    print(f"console reviewed in chromium; pictures in {folder}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
